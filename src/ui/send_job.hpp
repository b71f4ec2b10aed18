#pragma once
// The send job that a worker thread runs for a tab: the exchange, the entry completed with its
// outcome and appended to the history log, and the outcome handed back to the UI thread.
#include <cstdint>
#include <functional>

#include "http/request.hpp"
#include "http/transport.hpp"
#include "model/records.hpp"

namespace larkspan::ui {

// Hands an outcome to the UI thread (the dispatcher queue's TryEnqueue plugs in here).
using PostOutcome = std::function<void(std::uint64_t tab_id, SendOutcome outcome)>;

// The body of a detached worker thread: sends, completes the entry (status and elapsed_ms, or
// error), appends it to the history log, posts the outcome with the tab id, and returns.
void send_worker(OutgoingRequest request, HistoryEntry entry, std::uint64_t tab_id, PostOutcome post,
                 TransportOptions options = {});

} // namespace larkspan::ui
