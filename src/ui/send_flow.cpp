#include "ui/send_flow.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "http/request.hpp"
#include "platform/dispatcher_queue.hpp"
#include "platform/try.hpp"
#include "ui/cookie_view.hpp"
#include "ui/editor_io.hpp"
#include "ui/environments.hpp"
#include "ui/request_settings.hpp"
#include "ui/report.hpp"
#include "ui/response_view.hpp"
#include "ui/send_cancel.hpp"
#include "ui/send_job.hpp"
#include "ui/spooled_body.hpp"
#include "ui/tabs.hpp"

namespace larkspan::ui {

namespace {

// The editor is read once, into the entry that the history will keep; the request is built from
// that entry. Either step's failure (a UI call's, or a request message such as an invalid method)
// is shown in the card as the failure's message.
// The history keeps the entry as typed ({{name}} and all, so no secret of a variable reaches it);
// the request is built from the entry with the active environment's variables in it.
struct Captured {
    HistoryEntry entry;
    OutgoingRequest request;
    std::string shown_url; // the URL as sent, secrets masked; empty when no variable was used
};

[[nodiscard]] platform::Result<Captured> capture_send(const RequestTab& tab) {
    HistoryEntry entry = TRY(capture_request(tab));
    auto prepared = apply_active_environment(entry);
    if (!prepared)
        return std::unexpected(platform::Failure{platform::E_INVALIDARG_CODE, prepared.error().message});
    auto request = build_outgoing_request(prepared->entry, body_kind_of(prepared->entry));
    if (!request) return std::unexpected(platform::Failure{platform::E_INVALIDARG_CODE, request.error()});
    return Captured{std::move(entry), std::move(*request), std::move(prepared->shown_url)};
}

// Send and Cancel share one place: Cancel shows while any send of the tab is in flight (Enter
// in the URL box may start a second one).
void show_in_flight(RequestTab& tab, bool in_flight) {
    tab.SendButton.SetVisibility(in_flight ? platform::Visibility::Collapsed : platform::Visibility::Visible);
    tab.CancelButton.SetVisibility(in_flight ? platform::Visibility::Visible : platform::Visibility::Collapsed);
}

void deliver_texts(std::uint64_t tab_id, const OutcomeTexts& texts, const std::string& shown_url = {}) {
    auto tab = find_tab(tab_id);
    if (!tab) return;
    if (auto shown = show_outcome_texts(*tab, texts); !shown) report_tab_failure(tab_id, shown.error());
    if (!transfer_in_flight(tab_id)) show_in_flight(*tab, false);
    if (shown_url.empty()) return;
    if (auto shown = show_sent_url(*tab, shown_url); !shown) report_tab_failure(tab_id, shown.error());
}

// The outcome travels inside the posted handler; whichever invocation comes first takes it.
struct OutcomeSlot {
    std::mutex mutex;
    std::optional<OutcomeTexts> outcome;
};

// Runs on the worker. The card's texts are made here, before posting: laying out a body of up
// to 50 MB on the UI thread would freeze the window (about 220 ms for 50 MB of JSON), and the
// functions are pure. The body itself is released on this thread too.
// The transfer leaves the in-flight list before its outcome is queued, so that the handler that
// shows it already sees whether another send of the tab is still running.
// The cookie jar's file is written here too, off the UI thread, when the send changed the jar.
// The refusal slot was filled (or not) by this same worker thread inside the send.
PostOutcome post_through(platform::DispatcherQueue queue, TransferTicket ticket, std::string shown_url,
                         std::optional<std::string> environment,
                         std::shared_ptr<CertificateRefusal> refusal) {
    return [queue = std::move(queue), ticket = std::move(ticket), shown_url = std::move(shown_url),
            environment = std::move(environment),
            refusal = std::move(refusal)](std::uint64_t tab_id, SendOutcome outcome) {
        save_cookie_jar(environment);
        auto slot = std::make_shared<OutcomeSlot>();
        slot->outcome.emplace(outcome_texts(outcome));
        if (!outcome && refusal && !refusal->url.empty()) slot->outcome->refusal = *refusal;
        end_transfer(ticket);
        // A refused handler (the UI thread has shut down) loses the outcome; nothing can show it.
        (void)queue.TryEnqueue([tab_id, slot, shown_url] {
            std::optional<OutcomeTexts> taken;
            {
                std::lock_guard lock(slot->mutex);
                taken.swap(slot->outcome);
            }
            if (taken) deliver_texts(tab_id, *taken, shown_url);
        });
    };
}

// Steps after the editor was read: header, busy state, queue, worker.
[[nodiscard]] platform::Result<void> launch(RequestTab& tab, Captured captured) {
    TRY(refresh_tab_header(tab));
    tab.SendButton.SetIsEnabled(false);
    tab.Busy.SetIsActive(true);
    tab.Busy.SetVisibility(platform::Visibility::Visible);
    auto queue = platform::DispatcherQueue::GetForCurrentThread();
    if (!queue) return std::unexpected(platform::Failure{});

    TransferTicket ticket = begin_transfer(tab.tab_id);
    TransportOptions options = transport_options_for(current_request_settings());
    options.cancel = ticket.token;
    std::optional<std::string> environment = known_environments().active;
    options.cookie_jar = cookie_jar_for(environment);
    // A body past a few megabytes goes to a file there rather than into memory; the card owns it.
    options.spool_folder = spool_folder();
    options.refusal = std::make_shared<CertificateRefusal>();
    try {
        std::thread(send_worker, std::move(captured.request), std::move(captured.entry), tab.tab_id,
                    post_through(std::move(queue), ticket, std::move(captured.shown_url),
                                 std::move(environment), options.refusal),
                    std::move(options))
            .detach();
        show_in_flight(tab, true);
    } catch (const std::system_error& error) {
        // No worker runs, so no outcome will come: leave the busy state by showing the failure.
        end_transfer(ticket);
        const SendOutcome failure = std::unexpected(std::string("could not start the send: ") + error.what());
        if (auto shown = show_outcome(tab, failure); !shown) return shown;
    }
    return {};
}

} // namespace

void start_send(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab) return;

    auto captured = capture_send(*tab);
    if (!captured) {
        const SendOutcome failure = std::unexpected(captured.error().message);
        if (auto shown = show_outcome(*tab, failure); !shown) report_tab_failure(tab_id, shown.error());
        return;
    }
    if (auto launched = launch(*tab, std::move(*captured)); !launched)
        report_tab_failure(tab_id, launched.error());
}

void on_url_key_down(std::uint64_t tab_id, platform::KeyRoutedEventArgs& args) {
    if (args.Key() != platform::VirtualKey::Enter) return;
    args.SetHandled(true);
    start_send(tab_id);
}

void cancel_send(std::uint64_t tab_id) {
    (void)cancel_transfers(tab_id); // none in flight: the outcome is already on its way
}

void on_page_key_down(std::uint64_t tab_id, platform::KeyRoutedEventArgs& args) {
    if (args.Key() != platform::VirtualKey::Escape) return;
    if (cancel_transfers(tab_id)) args.SetHandled(true);
}

void show_send_state(std::uint64_t tab_id) {
    if (auto tab = find_tab(tab_id)) show_in_flight(*tab, transfer_in_flight(tab_id));
}

void deliver_outcome(std::uint64_t tab_id, SendOutcome outcome) {
    if (!find_tab(tab_id)) return;
    deliver_texts(tab_id, outcome_texts(outcome));
}

} // namespace larkspan::ui
