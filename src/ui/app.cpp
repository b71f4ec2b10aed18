#include "ui/app.hpp"

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "http/curl_warm_up.hpp"
#include "platform/application.hpp"
#include "platform/command_line.hpp"
#include "platform/dispatcher_queue.hpp"
#include "storage/data_folder.hpp"
#include "ui/dialogs.hpp"
#include "ui/main_window.hpp"
#include "ui/report.hpp"
#include "ui/send_cancel.hpp"
#include "ui/send_flow.hpp"
#include "ui/session.hpp"
#include "ui/spooled_body.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

#ifndef LARKSPAN_APP_ID
#error "LARKSPAN_APP_ID must be set by the build"
#endif

namespace larkspan::ui {

namespace {

bool requested(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && std::string_view(value) == "1";
}

// Scripted runs (the end-to-end tests, the start-up benchmark) ask the program to leave through
// File > Exit as soon as the window is shown (LARKSPAN_CLOSE_AFTER_START=1), or to send the first
// tab once it is shown and leave when the response card shows the outcome
// (LARKSPAN_SEND_AFTER_START=1): on a compositor without input, that is the only way to drive a send.
void leave_through_exit() {
    const bool queued = platform::DispatcherQueue::GetForCurrentThread().TryEnqueue([] {
        if (main_window_exists()) (void)dispatch_menu_action(MenuAction::Exit); // Exit does not fail
    });
    (void)queued; // a closed queue means the loop is already over
}

void send_first_tab_then_leave() {
    // The first tab, or the start address's own tab beside restored ones: the selected one.
    const auto tab = selected_tab();
    if (!tab) return;
    // Both panes get their texts when the outcome is shown, whether it is a response or a failure.
    auto on_outcome = [](const platform::Object&, platform::TextChangedEventArgs&) {
        static bool leaving = false;
        if (leaving) return;
        leaving = true;
        leave_through_exit();
    };
    (void)tab->ResponseHeaders.TextChanged(on_outcome);
    (void)tab->ResponseBody.TextChanged(on_outcome);
    start_send(tab->tab_id);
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
    // Bodies streamed to disk by a run that ended without removing them (a crash, a kill).
    remove_stale_spooled_bodies_at_start();

    platform::set_application_id(LARKSPAN_APP_ID);
    auto started = platform::initialize_platform(argc, argv);
    if (!started) {
        report_failure("Error: ", started.error());
        return 1;
    }
    load_program_texts();

    // The launch: create_main_window reports its own failure. Without a window the message loop
    // would never end, so the program ends here instead.
    if (!create_main_window()) {
        platform::shutdown_platform();
        return 1;
    }
    if (command_line.argument) {
        // An address given is an address to send. Before the address goes into its box (which
        // would start the load at once): loading beside the window's building measurably delayed
        // its first paint, which comes well within this.
        load_curl_library_soon(std::chrono::milliseconds(250));
        // Restored tabs stay as they were: the address gets a tab of its own.
        if (tabs_were_restored()) {
            if (auto opened = open_new_tab(); opened) {
                if (auto tab = selected_tab()) tab->UrlBox.SetText(*command_line.argument);
            } else {
                report_failure("failed to open tab: ", opened.error());
            }
        } else {
            open_start_address(*command_line.argument);
        }
    }
    if (requested("LARKSPAN_SEND_AFTER_START")) {
        const bool queued = platform::DispatcherQueue::GetForCurrentThread().TryEnqueue(send_first_tab_then_leave);
        (void)queued; // the queue is open: the loop has not run yet
    } else if (requested("LARKSPAN_CLOSE_AFTER_START")) {
        leave_through_exit();
    }

    platform::run_message_loop();
    // Cancelled sends end within one poll of libcurl whatever the server does; the bound only
    // keeps a wedged worker from holding the exit.
    (void)finish_transfers(std::chrono::milliseconds(500));
    finish_curl_library_loading();
    // The window's objects go before the toolkit that realized them.
    discard_main_window();
    platform::shutdown_platform();
    remove_spooled_bodies_at_exit();
    return 0;
}

} // namespace larkspan::ui
