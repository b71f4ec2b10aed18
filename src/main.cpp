#include "history_window/history_window.hpp"
#include "ui/app.hpp"

int main(int argc, char** argv) {
    // The history window sits above the ui: the ui reaches it only through these hooks.
    larkspan::ui::install_history_window_hooks();
    return larkspan::ui::run_application(argc, argv);
}
