#include "http/curl_warm_up.hpp"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

#include "http/curl_library.hpp"

namespace larkspan {
namespace {

using Clock = std::chrono::steady_clock;

struct Loader {
    std::mutex mutex;
    std::condition_variable_any wake;
    bool started = false;
    Clock::time_point due;
    // Declared last, so destroyed first: when the process ends through std::exit without
    // finish_curl_library_loading(), its destructor stops and joins it while the rest still exists.
    std::jthread thread;
};

Loader& loader() {
    static Loader instance;
    return instance;
}

void load_when_due(Loader& l, std::stop_token stop) {
    {
        std::unique_lock lock(l.mutex);
        const auto due = [&l] { return Clock::now() >= l.due; };
        if (!l.wake.wait_until(lock, stop, l.due, due)) return; // stopped before it was due
    }
    (void)curl_library();
}

} // namespace

void load_curl_library_soon(std::chrono::milliseconds delay) {
    Loader& l = loader();
    std::lock_guard lock(l.mutex);
    if (l.started) return;
    l.started = true;
    l.due = Clock::now() + delay;
    try {
        l.thread = std::jthread([&l](std::stop_token stop) { load_when_due(l, std::move(stop)); });
    } catch (const std::system_error&) {
        // No thread to spare: the first send loads it, as it would without this call.
    }
}

void finish_curl_library_loading() {
    Loader& l = loader();
    std::jthread thread;
    {
        std::lock_guard lock(l.mutex);
        l.started = true;
        thread = std::move(l.thread);
    }
    if (!thread.joinable()) return;
    thread.request_stop();
    thread.join();
}

} // namespace larkspan
