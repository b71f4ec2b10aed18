#include "ui/app.hpp"

int main(int argc, char** argv) {
    return larkspan::ui::run_application(argc, argv);
}
