#include "ui/app.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/application.hpp"
#include "platform/command_line.hpp"
#include "platform/dispatcher_queue.hpp"
#include "storage/data_folder.hpp"
#include "ui/dialogs.hpp"
#include "ui/main_window.hpp"
#include "ui/report.hpp"
#include "ui/tabs.hpp"

namespace larkspan::ui {

namespace {

// Scripted runs (the end-to-end test, the start-up benchmark) ask the program to leave through
// File > Exit as soon as the window is shown.
bool close_after_start_requested() {
    const char* value = std::getenv("LARKSPAN_CLOSE_AFTER_START");
    return value != nullptr && std::string_view(value) == "1";
}

[[nodiscard]] platform::CommandLineSyntax command_line_syntax() {
    return {
        .command = "larkspan",
        .version = std::string(PRODUCT_VERSION),
        .description = "Compose HTTP requests, send them and read the responses.",
        .argument = "url",
        .argument_help = "An address to put into the first request tab.",
    };
}

} // namespace

void open_start_address(std::string_view address) {
    const auto tabs = ordered_tabs();
    if (!tabs.empty()) tabs.front()->UrlBox.SetText(address);
}

int run_application(int argc, char** argv) {
    // Before anything touches the data folder or the display: --help must work on a bare console.
    const platform::CommandLine command_line = platform::read_command_line(argc, argv, command_line_syntax());
    if (command_line.exit_status) return *command_line.exit_status;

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
    if (command_line.argument) open_start_address(*command_line.argument);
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
