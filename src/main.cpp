#include <cstdio>

int main() {
    std::fputs("Larkspan: the main window is not built yet.\n", stderr);
    return 0;
}
