/*
 * Carries one exchange through on the calling thread, records the result in the history entry and
 * tries to append it before the outcome is handed on. A failed append is only reported on stderr
 * and does not hold the outcome back.
 */
#include "ui/send_job.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "storage/history.hpp"
#include "ui/spooled_body.hpp"

namespace larkspan::ui {

void send_worker(OutgoingRequest request, HistoryEntry entry, std::uint64_t tab_id, PostOutcome post,
                 TransportOptions options) {
    SendOutcome outcome = send_request(std::move(request), options);
    if (outcome) {
        entry.status = outcome->status;
        // Whole milliseconds, rounded down: a count of 2,999,999 gives 2.
        entry.elapsed_ms = static_cast<std::uint64_t>(outcome->elapsed.count() / 1'000'000);
        entry.error.reset();
    } else {
        entry.error = outcome.error();
        entry.status.reset();
        entry.elapsed_ms.reset();
    }
    if (auto saved = append_history(entry); !saved) {
        const std::string line = "failed to save history: " + saved.error() + "\n";
        (void)std::fwrite(line.data(), 1, line.size(), stderr); // nowhere left to report a failed report
    }
    // The outcome is moved from here, so the entry had to be completed above.
    if (post)
        post(tab_id, std::move(outcome));
    else if (outcome && outcome->body_file)
        (void)adopt_spooled_body(outcome->body_file); // nobody shows it: its file goes at once
}

} // namespace larkspan::ui
