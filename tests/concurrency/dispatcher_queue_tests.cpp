// Workers post onto the UI thread through copies of its dispatcher queue, as every send does.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/application.hpp"
#include "platform/dispatcher_queue.hpp"
#include "platform/testing.hpp"

namespace larkspan::platform {
namespace {

// Eight threads post numbered handlers to the main thread's queue, and counters changed inside
// those handlers show where, in what order and with which payload they ran. The main thread has to
// process events itself while it waits, because the handlers run nowhere else. Both tests use one
// platform started for the suite, and the second shuts it down, so it must stay after the first.
constexpr int WORKERS = 8;
constexpr int PER_WORKER = 400;

class DispatcherConcurrency : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Static because the toolkit keeps using argc and argv for as long as the application
        // object lives, well past this function.
        static int argc = 1;
        static char name[] = "concurrency_dispatcher_tests";
        static char* argv[] = {name, nullptr};
        auto started = initialize_platform(argc, argv);
        ASSERT_TRUE(started.has_value()) << to_text(started.error());
    }
};

TEST_F(DispatcherConcurrency, HandlersFromManyWorkersRunOnTheUiThreadEachInItsWorkersOrder) {
    const DispatcherQueue queue = DispatcherQueue::GetForCurrentThread();
    ASSERT_TRUE(queue);
    const auto ui_thread = std::this_thread::get_id();

    // Touched on the UI thread only; the payload is written by the worker before it posts.
    std::vector<std::vector<int>> seen(WORKERS);
    int off_thread = 0;
    int wrong_payload = 0;
    int ran = 0;
    // Atomic because the workers themselves add to these two, while the plain counters above
    // change only inside handlers.
    std::atomic<int> refused = 0;
    std::atomic<int> null_elsewhere = 0;

    std::vector<std::thread> workers;
    for (int w = 0; w < WORKERS; ++w) {
        workers.emplace_back([&, w, queue] {
            if (DispatcherQueue::GetForCurrentThread()) ++null_elsewhere;
            for (int i = 0; i < PER_WORKER; ++i) {
                std::string payload = "worker " + std::to_string(w) + " item " + std::to_string(i);
                const DispatcherQueue copy = queue; // handles are copied across threads freely
                // The handler owns its payload and its own w and i, since the loop has moved on by
                // the time it runs. Worker 3's item 17 must still read "worker 3 item 17".
                const bool queued = copy.TryEnqueue([&, w, i, payload = std::move(payload)] {
                    if (std::this_thread::get_id() != ui_thread) ++off_thread;
                    if (payload != "worker " + std::to_string(w) + " item " + std::to_string(i))
                        ++wrong_payload;
                    seen[static_cast<std::size_t>(w)].push_back(i);
                    ++ran;
                });
                if (!queued) ++refused;
            }
        });
    }
    // Waits for 8 * 400 = 3200 handlers.
    const bool all_ran = testing::wait_until([&] { return ran == WORKERS * PER_WORKER; }, 60'000);
    for (auto& worker : workers)
        worker.join();
    // Lets a surplus handler run now, so that it shows in the size checks below.
    testing::process_events();

    ASSERT_TRUE(all_ran) << ran << " of " << WORKERS * PER_WORKER;
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(null_elsewhere, 0);
    EXPECT_EQ(off_thread, 0);
    EXPECT_EQ(wrong_payload, 0);
    for (int w = 0; w < WORKERS; ++w) {
        ASSERT_EQ(seen[static_cast<std::size_t>(w)].size(), std::size_t{PER_WORKER});
        for (int i = 0; i < PER_WORKER; ++i)
            ASSERT_EQ(seen[static_cast<std::size_t>(w)][static_cast<std::size_t>(i)], i) << "worker " << w;
    }
}

// Runs last: the queue shuts down while workers are still posting. Each worker is refused from
// then on (none keeps posting for ever), and nothing crashes or races.
TEST_F(DispatcherConcurrency, PostingWhileTheQueueShutsDownIsRefusedAfterwards) {
    const DispatcherQueue queue = DispatcherQueue::GetForCurrentThread();
    ASSERT_TRUE(queue);
    std::atomic<int> ran = 0;
    std::atomic<int> workers_refused = 0;

    std::vector<std::thread> workers;
    for (int w = 0; w < WORKERS; ++w) {
        workers.emplace_back([&, queue] {
            for (;;) {
                const bool queued = queue.TryEnqueue([&] { ++ran; });
                // A refused post is the only way out of this loop, so the joins below end only if
                // shutdown makes the queue refuse.
                if (!queued) break;
                std::this_thread::yield();
            }
            ++workers_refused;
        });
    }
    // Shutdown should meet workers in full flow, so some handlers get to run first.
    testing::wait_until([&] { return ran > 200; }, 20'000);
    shutdown_platform();
    for (auto& worker : workers)
        worker.join();

    EXPECT_GT(ran, 0);
    EXPECT_EQ(workers_refused, WORKERS);
    EXPECT_FALSE(queue.TryEnqueue([] {}));
    EXPECT_FALSE(platform_running());
}

} // namespace
} // namespace larkspan::platform
