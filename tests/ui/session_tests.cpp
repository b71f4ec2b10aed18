// The open tabs kept across windows: what is captured, what a new window restores, and a
// damaged file set aside with its message shown once.
#include <fstream>

#include "platform/testing.hpp"
#include "storage/data_folder.hpp"
#include "storage/open_tabs.hpp"
#include "ui/editor_io.hpp"
#include "ui/main_window_support.hpp"
#include "ui/session.hpp"

namespace larkspan::ui_test {
namespace {

class SessionTests : public MainWindowTest {
  protected:
    // Another window over the same data folder, as the next start of the program would build it.
    static void restart() {
        ui::discard_main_window();
        platform::testing::process_events();
        auto created = ui::create_main_window();
        ASSERT_TRUE(created.has_value()) << platform::to_text(created.error());
    }
    static platform::SelectorBar sections(const ui::RequestTab& tab) {
        return named<platform::SelectorBar>(tab.tab_item.Content(), "RequestTabs");
    }
    static std::uint32_t section_of(const ui::RequestTab& tab) {
        auto items = sections(tab).Items();
        for (std::uint32_t i = 0; i < items.Size(); ++i)
            if (items.GetAt(i).IsSelected()) return i;
        return 99;
    }
};

TEST_F(SessionTests, EveryFieldTheSelectedTabAndEachSectionComeBack) {
    open_tabs_until(3);
    auto first = tab_at(0);
    auto url = first->UrlBox;
    url.SetText("https://api.example/items?page=2");
    first->MethodBox.SetSelectedIndex(2); // PUT
    first->BodyTypeBox.SetSelectedIndex(1);
    auto body = first->BodyBox;
    body.SetText("{\"name\":\"draft\"}");
    first->AuthTypeBox.SetSelectedIndex(2);
    auto token = first->BearerTokenBox;
    token.SetText("secret-token-value");
    sections(*first).Items().GetAt(2).SetIsSelected(true); // Body

    auto third = tab_at(2);
    auto third_url = third->UrlBox;
    third_url.SetText("http://127.0.0.1:9/third");
    sections(*third).Items().GetAt(4).SetIsSelected(true); // Auth
    select(*tab_at(1));

    auto before = ui::capture_session();
    ASSERT_TRUE(before.has_value());
    ASSERT_EQ(before->tabs.size(), 3u);
    EXPECT_EQ(before->selected, 1u);

    // Written by the looks on their own, within a deadline; the secret is not in the clear.
    ASSERT_TRUE(wait_until([&] {
        auto loaded = load_open_tabs();
        return loaded && loaded->tabs == *before;
    }));
    std::ifstream raw(open_tabs_path());
    const std::string text{std::istreambuf_iterator<char>(raw), {}};
    EXPECT_EQ(text.find("secret-token-value"), std::string::npos);

    restart();
    ASSERT_EQ(tab_ids().size(), 3u);
    auto after = ui::capture_session();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, *before);
    EXPECT_EQ(ui::selected_tab(), tab_at(1));
    // Only the shown tab has its page before the first paint; the others show their headers.
    EXPECT_FALSE(tab_at(1)->unbuilt);
    EXPECT_TRUE(tab_at(0)->unbuilt);
    EXPECT_TRUE(tab_at(2)->unbuilt);
    EXPECT_EQ(tab_at(0)->HeaderTitle.Text(), "api.example/items?page=2");
    EXPECT_EQ(tab_at(0)->HeaderMethod.Text(), "PUT");
    EXPECT_TRUE(ui::tabs_were_restored());

    // Shown, a tab gets its page at once; the last one is built by the idle time after the looks begin.
    select(*tab_at(0));
    ASSERT_FALSE(tab_at(0)->unbuilt);
    EXPECT_EQ(tab_at(0)->BearerTokenBox.Text(), "secret-token-value");
    EXPECT_EQ(section_of(*tab_at(0)), 2u);
    EXPECT_TRUE(tab_at(0)->BodyPage.Visibility() == platform::Visibility::Visible);
    ASSERT_TRUE(wait_until([] { return !tab_at(2)->unbuilt; }));
    EXPECT_EQ(section_of(*tab_at(2)), 4u);
    EXPECT_EQ(tab_at(2)->UrlBox.Text(), "http://127.0.0.1:9/third");
    select(*tab_at(1));
    auto built = ui::capture_session();
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(*built, *before);
}

TEST_F(SessionTests, TheLastEditBeforeTheWindowClosesIsKept) {
    auto url = tab_at(0)->UrlBox;
    url.SetText("https://late.example/");
    restart(); // no look has run yet: the close writes
    EXPECT_EQ(tab_at(0)->UrlBox.Text(), "https://late.example/");
}

TEST_F(SessionTests, ADamagedFileIsSetAsideAndSaidOnceWithOneEmptyTab) {
    ui::discard_main_window();
    platform::testing::process_events();
    {
        std::ofstream out(open_tabs_path(), std::ios::trunc);
        out << "{\"selected\": 0, \"tabs\": [";
    }
    auto created = ui::create_main_window();
    ASSERT_TRUE(created.has_value()) << platform::to_text(created.error());
    ASSERT_EQ(tab_ids().size(), 1u);
    EXPECT_EQ(tab_at(0)->UrlBox.Text(), "");
    EXPECT_FALSE(ui::tabs_were_restored());
    EXPECT_TRUE(std::filesystem::exists(open_tabs_path().string() + ".bad"));
    auto dialog = ui::set_aside_dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(dialog.Title(), "Open tabs not restored");

    restart();
    EXPECT_FALSE(ui::set_aside_dialog());
    EXPECT_EQ(tab_ids().size(), 1u);
}

} // namespace
} // namespace larkspan::ui_test
