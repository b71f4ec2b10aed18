// The message loop ends with the last window, and the queue refuses work afterwards.
#include "platform/application.hpp"
#include "platform/dispatcher_queue.hpp"
#include "platform/xaml.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace larkspan::platform;

TEST(MessageLoop, EndsWithTheLastWindowThenTheQueueRefusesWork) {
    Window first = Window::create();
    Window second = Window::create();
    int closed = 0;
    first.Closed([&](const Object&, WindowEventArgs&) {
        ++closed;
        second.Close(); // closing the main window closes the other one too
    });
    second.Closed([&](const Object&, WindowEventArgs&) { ++closed; });
    first.Activate();
    second.Activate();
    DispatcherQueue queue = DispatcherQueue::GetForCurrentThread();
    // Posted from another thread, run by the loop.
    std::thread([queue, first] { EXPECT_TRUE(queue.TryEnqueue([first] { first.Close(); })); }).join();
    EXPECT_EQ(run_message_loop(), 0);
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(first.IsVisible());
    EXPECT_FALSE(queue.TryEnqueue([] {}));
}

} // namespace
