/*
 * Keeps one process-wide, mutex-guarded list of running transfers, each a tab id with a shared
 * cancel token. Cancelling only sets the token; the entry stays until end_transfer removes it and
 * wakes finish_transfers. Each begin_transfer therefore needs its end_transfer, or the wait at
 * exit runs to its limit.
 */
#include "ui/send_cancel.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace larkspan::ui {

namespace {

// Workers leave from their own threads, so the list has a lock of its own; it holds a handful
// of entries at most.
struct Transfers {
    std::mutex mutex;
    std::condition_variable left;
    std::vector<TransferTicket> running;
};

Transfers& transfers() {
    static Transfers instance;
    return instance;
}

} // namespace

TransferTicket begin_transfer(std::uint64_t tab_id) {
    TransferTicket ticket{tab_id, std::make_shared<CancelToken>()};
    Transfers& all = transfers();
    std::lock_guard lock(all.mutex);
    all.running.push_back(ticket);
    return ticket;
}

void end_transfer(const TransferTicket& ticket) {
    Transfers& all = transfers();
    {
        std::lock_guard lock(all.mutex);
        // Matched by token, not tab id, since one tab may have several transfers running.
        std::erase_if(all.running, [&](const TransferTicket& t) { return t.token == ticket.token; });
    }
    all.left.notify_all();
}

bool transfer_in_flight(std::uint64_t tab_id) {
    Transfers& all = transfers();
    std::lock_guard lock(all.mutex);
    return std::ranges::any_of(all.running, [&](const TransferTicket& t) {
        return t.tab_id == tab_id && !t.token->requested.load(std::memory_order_relaxed);
    });
}

bool cancel_transfers(std::uint64_t tab_id) {
    Transfers& all = transfers();
    std::lock_guard lock(all.mutex);
    bool any = false;
    for (const auto& t : all.running) {
        // exchange returns the old value, so cancelling the same transfer twice does not count
        // again and the second call can return false.
        if (t.tab_id != tab_id || t.token->requested.exchange(true)) continue;
        any = true;
    }
    return any;
}

void cancel_all_transfers() {
    Transfers& all = transfers();
    std::lock_guard lock(all.mutex);
    for (const auto& t : all.running)
        t.token->requested.store(true);
}

bool finish_transfers(std::chrono::milliseconds limit) {
    // Comes before the lock below because it takes the same mutex, which is not recursive.
    cancel_all_transfers();
    Transfers& all = transfers();
    std::unique_lock lock(all.mutex);
    return all.left.wait_for(lock, limit, [&] { return all.running.empty(); });
}

} // namespace larkspan::ui
