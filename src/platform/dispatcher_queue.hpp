#pragma once
// Posting work onto the UI thread from any thread.
#include <functional>
#include <memory>

namespace larkspan::platform {

namespace detail {
struct QueueState;
}

// A copyable handle to the UI thread's queue; safe to copy to and use from other threads.
class DispatcherQueue {
  public:
    DispatcherQueue() = default;
    // The queue of the calling thread: the UI thread's queue on the UI thread (after
    // initialize_platform), a null handle elsewhere.
    static DispatcherQueue GetForCurrentThread();

    explicit operator bool() const { return state_ != nullptr; }

    // Queues the handler to run on the UI thread, in order. Thread-safe. False (and the handler is
    // dropped) when the queue is null or has shut down.
    bool TryEnqueue(std::function<void()> handler) const;

    explicit DispatcherQueue(std::shared_ptr<detail::QueueState> state) : state_(std::move(state)) {}

  private:
    std::shared_ptr<detail::QueueState> state_;
};

} // namespace larkspan::platform
