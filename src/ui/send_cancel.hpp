#pragma once
// The transfers in flight, per tab: what the Cancel button, Escape, closing a tab, closing the
// window and the exit stop. The send flow registers each worker here and the worker leaves
// when its send is over.
#include <chrono>
#include <cstdint>
#include <memory>

#include "http/transport.hpp"

namespace larkspan::ui {

// A worker's registration; the worker keeps it and hands it back through `end_transfer`.
struct TransferTicket {
    std::uint64_t tab_id = 0;
    std::shared_ptr<CancelToken> token;
};

// UI thread: a new transfer of this tab, with a fresh token that nobody has set.
[[nodiscard]] TransferTicket begin_transfer(std::uint64_t tab_id);
// Any thread: the worker of this ticket is done (with the network, the history and its post).
void end_transfer(const TransferTicket& ticket);

[[nodiscard]] bool transfer_in_flight(std::uint64_t tab_id);
// Sets the tokens of the tab's transfers; whether one was in flight.
bool cancel_transfers(std::uint64_t tab_id);
void cancel_all_transfers();
// Cancels every transfer and waits for the workers to leave, at most `limit`; whether they did.
// Called once at exit so that no worker is still inside libcurl when the process tears down its
// globals; a cancelled send ends within one poll interval whatever the server does.
bool finish_transfers(std::chrono::milliseconds limit);

} // namespace larkspan::ui
