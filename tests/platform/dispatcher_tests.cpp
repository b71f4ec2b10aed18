// Posting work to the UI thread from other threads.
#include "platform/dispatcher_queue.hpp"
#include "platform/testing.hpp"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace larkspan::platform;

// Eight workers post 200 numbered lambdas each through one queue handle, and every lambda records
// its number in its worker's own list. Comparing each list with 0 to 199 catches loss, duplicates
// and reordering within a worker, while interleaving between workers stays unchecked.
TEST(DispatcherQueue, DeliversFromEightThreadsOnTheUiThreadInOrderPerThread) {
    DispatcherQueue queue = DispatcherQueue::GetForCurrentThread();
    ASSERT_TRUE(queue);
    constexpr int THREADS = 8, EACH = 200;
    std::vector<std::vector<int>> seen(THREADS);
    int off_thread = 0;
    // Atomic because the workers themselves increment it, whereas the lambdas that touch
    // off_thread and seen are expected on the UI thread alone.
    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        workers.emplace_back([&, t] {
            EXPECT_FALSE(DispatcherQueue::GetForCurrentThread());
            for (int i = 0; i < EACH; ++i) {
                // t and i are copied because the lambda can run after this iteration has ended.
                const bool queued = queue.TryEnqueue([&, t, i] {
                    if (QThread::currentThread() != qApp->thread()) ++off_thread;
                    seen[static_cast<std::size_t>(t)].push_back(i);
                });
                if (!queued) ++refused;
            }
        });
    }
    // Joining settles refused, but accepted lambdas may still be pending, hence the wait for all
    // 1600.
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(refused.load(), 0);
    ASSERT_TRUE(larkspan::platform::testing::wait_until(
        [&] {
            std::size_t total = 0;
            for (auto& s : seen)
                total += s.size();
            return total == THREADS * EACH;
        },
        10000));
    EXPECT_EQ(off_thread, 0);
    for (auto& s : seen) {
        std::vector<int> expected(EACH);
        for (int i = 0; i < EACH; ++i)
            expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(s, expected);
    }
    EXPECT_FALSE(DispatcherQueue().TryEnqueue([] {}));
}

} // namespace
