// libcurl starts loading when the user edits a URL, ahead of the send, and not before: a window
// nobody uses never maps it. Each case runs in a process of its own (GoogleTest runs this program
// again for it), since a library once loaded stays for the life of the process.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "http/curl_warm_up.hpp"
#include "storage/open_tabs.hpp"
#include "ui/main_window_support.hpp"

namespace larkspan::ui_test {
namespace {

bool libcurl_loaded() {
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (library == nullptr) return false;
    ::dlclose(library); // the reference RTLD_NOLOAD took
    return true;
}

struct Case {
    const char* name;
    int restored_tabs; // the tabs file the window starts over; 0: none
    std::function<void(QLineEdit& url)> act;
    bool loads;
};

// The child's work: the window, its restored pages all built (they fill their URL boxes), the act,
// then a wait for any load the act started. Prints what it found; the exit status says whether the
// steps themselves went as they should.
int run_case(const Case& c) {
    test::TempEnvironment environment("larkspan-warm-up");
    if (c.restored_tabs > 0) {
        OpenTabs saved;
        for (int i = 0; i < c.restored_tabs; ++i) {
            OpenTab tab;
            tab.entry.method = "GET";
            tab.entry.url = "http://127.0.0.1:9/items/" + std::to_string(i);
            saved.tabs.push_back(std::move(tab));
        }
        saved.selected = 1;
        if (!save_open_tabs(saved)) return 10;
    }
    if (!ui::create_main_window()) return 11;
    const bool built = wait_until([] {
        if (!ui::main_window_state().window.IsVisible()) return false;
        for (const auto& tab : ui::ordered_tabs())
            if (tab->unbuilt) return false;
        return true;
    });
    if (!built || ui::ordered_tabs().size() != static_cast<std::size_t>(std::max(c.restored_tabs, 1))) return 12;
    const auto tab = ui::selected_tab();
    auto* url = tab ? widget_of<QLineEdit>(tab->UrlBox) : nullptr;
    if (url == nullptr || !tab->UrlBox.Focus(platform::FocusState::Keyboard)) return 13;
    const std::string before = tab->UrlBox.Text();
    if (c.act) c.act(*url);
    platform::testing::process_events();
    if (c.loads && tab->UrlBox.Text() == before) return 14; // the act did not edit
    finish_curl_library_loading();
    if (!tab->SendButton.IsEnabled() || !tab->ResponseBody.Text().empty()) return 15; // something was sent
    std::fprintf(stderr, "libcurl: %s\n", libcurl_loaded() ? "loaded" : "not loaded");
    return 0;
}

TEST(CurlWarmUp, AUrlEditLoadsTheHttpClientAheadOfTheSendAndNothingElseDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto type = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [key, modifiers](QLineEdit& url) { QTest::keyClick(&url, key, modifiers); };
    };
    const Case cases[] = {
        {"a new window, untouched", 0, nullptr, false},
        {"restored tabs, every page built", 3, nullptr, false},
        {"the caret moved in a restored URL", 3, type(Qt::Key_Left), false},
        {"one character typed", 0, type(Qt::Key_H), true},
        {"one character typed into a restored URL", 3, type(Qt::Key_1), true},
        {"a paste",
         0,
         [](QLineEdit& url) {
             QGuiApplication::clipboard()->setText("http://127.0.0.1:9/pasted");
             QTest::keyClick(&url, Qt::Key_V, Qt::ControlModifier);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(std::_Exit(run_case(c)), ::testing::ExitedWithCode(0),
                    c.loads ? "libcurl: loaded" : "libcurl: not loaded");
    }
}

} // namespace
} // namespace larkspan::ui_test
