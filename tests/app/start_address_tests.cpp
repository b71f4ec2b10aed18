// The address given on the command line lands in the first tab, as typed, and is not sent.
#include <gtest/gtest.h>

#include "ui/app.hpp"
#include "ui/main_window_support.hpp"

namespace larkspan::ui_test {
namespace {

using StartAddressTest = MainWindowTest;

TEST_F(StartAddressTest, GoesIntoTheFirstTabAsGiven) {
    struct Case {
        std::string address;
        std::string title;
    };
    const Case cases[] = {
        {"https://api.example.com/v1/items?limit=5", "api.example.com/v1/items?limit=5"},
        {"http://127.0.0.1:8080/", "127.0.0.1:8080/"},
        {"example.com/path with space", "example.com/path with space"},
        {"https://example.com/caf\xC3\xA9", "example.com/caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ui::open_start_address(c.address);
        const auto first = tab_at(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->UrlBox.Text(), c.address);
        EXPECT_EQ(first->HeaderTitle.Text(), c.title);
        // Waiting for the user: the send button is still enabled and nothing shows busy.
        EXPECT_TRUE(first->SendButton.IsEnabled());
    }
}

TEST_F(StartAddressTest, LeavesOtherTabsAlone) {
    open_tabs_until(2);
    ui::open_start_address("https://example.com/first");
    EXPECT_EQ(tab_at(0)->UrlBox.Text(), "https://example.com/first");
    EXPECT_EQ(tab_at(1)->UrlBox.Text(), "");
}

} // namespace
} // namespace larkspan::ui_test
