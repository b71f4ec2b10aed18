#include "ui/app.hpp"

#include <cstdlib>
#include <string_view>

#include "platform/application.hpp"
#include "platform/dispatcher_queue.hpp"
#include "storage/data_folder.hpp"
#include "ui/main_window.hpp"
#include "ui/report.hpp"

namespace larkspan::ui {

namespace {

// Scripted runs (the end-to-end test, the start-up benchmark) ask the program to leave through
// File > Exit as soon as the window is shown.
bool close_after_start_requested() {
    const char* value = std::getenv("LARKSPAN_CLOSE_AFTER_START");
    return value != nullptr && std::string_view(value) == "1";
}

} // namespace

int run_application(int argc, char** argv) {
    // Whatever the migration reports (it writes its own line), start-up goes on.
    migrate_legacy_folder();

    auto started = platform::initialize_platform(argc, argv);
    if (!started) {
        report_failure("Error: ", started.error());
        return 1;
    }

    // The launch: create_main_window reports its own failure. Without a window the message loop
    // would never end, so the program ends here instead.
    if (!create_main_window()) {
        platform::shutdown_platform();
        return 1;
    }
    if (close_after_start_requested()) {
        const bool queued = platform::DispatcherQueue::GetForCurrentThread().TryEnqueue([] {
            if (main_window_exists()) (void)dispatch_menu_action(MenuAction::Exit); // Exit does not fail
        });
        (void)queued; // the queue is open: the loop has not run yet
    }

    platform::run_message_loop();
    // The window's objects go before the toolkit that realized them.
    discard_main_window();
    platform::shutdown_platform();
    return 0;
}

} // namespace larkspan::ui
