#pragma once
// Shared helpers of the UI tests: a fresh main window in a temporary data folder for every test,
// widget lookup by objectName, input through QTest, waiting with a deadline, stderr capture and
// screenshots into the build folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/application.hpp"
#include "platform/testing.hpp"
#include "platform/xaml.hpp"
#include "support/temp_environment.hpp"
#include "ui/main_window.hpp"
#include "ui/request_page.hpp"
#include "ui/tabs.hpp"

namespace larkspan::ui_test {

inline constexpr int DEADLINE_MS = 5000;

// Starts the platform once per test program (on the offscreen platform under CTest).
inline void ensure_platform() {
    static bool started = false;
    if (started) return;
    static int argc = 1;
    static char name[] = "larkspan_ui_test";
    static char* argv[] = {name, nullptr};
    auto started_ok = platform::initialize_platform(argc, argv);
    ASSERT_TRUE(started_ok.has_value()) << platform::to_text(started_ok.error());
    started = true;
}

inline bool wait_until(const std::function<bool()>& condition, int timeout_ms = DEADLINE_MS) {
    return platform::testing::wait_until(condition, timeout_ms);
}

using test::TempFolder;

// Redirects the process's stderr into a file while it lives; lines() reads what was written.
class StderrCapture {
  public:
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        file_ = folder_.path() / "stderr.txt";
        std::FILE* sink = std::fopen(file_.c_str(), "w");
        if (sink) {
            ::dup2(::fileno(sink), 2);
            std::fclose(sink);
        }
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    ~StderrCapture() { restore(); }

    std::vector<std::string> lines() {
        std::fflush(stderr);
        std::ifstream in(file_);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

  private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    TempFolder folder_;
    std::filesystem::path file_;
    int saved_ = -1;
};

template <class W = QWidget> W* widget_of(const platform::UIElement& element) {
    return static_cast<W*>(static_cast<QWidget*>(platform::testing::widget_of(element)));
}

inline QWidget* main_window_widget() {
    if (!ui::main_window_exists()) return nullptr;
    return static_cast<QWidget*>(platform::testing::window_widget(ui::main_window_state().window));
}

// Shown widgets of the main window (and the dialogs open over it), by objectName or by text.
inline QWidget* visible_named(const char* name) {
    auto* window = main_window_widget();
    if (!window) return nullptr;
    for (auto* widget : window->findChildren<QWidget*>(QString::fromUtf8(name)))
        if (widget->isVisible()) return widget;
    return nullptr;
}

inline QAbstractButton* visible_button(const QString& text) {
    auto* window = main_window_widget();
    if (!window) return nullptr;
    for (auto* candidate : window->findChildren<QAbstractButton*>())
        if (candidate->isVisible() && candidate->text() == text) return candidate;
    return nullptr;
}

// The realized widget named `name` inside a tab's page (its objectName is the x:Name).
template <class W = QWidget> W* find_in_tab(const ui::RequestTab& tab, const char* name) {
    auto* page = static_cast<QWidget*>(platform::testing::widget_of(tab.tab_item));
    if (!page) return nullptr;
    return page->findChild<W*>(QString::fromUtf8(name));
}

// Saves a PNG of the main window into the build folder, for people to look at.
inline bool save_main_window_screenshot(const std::string& file_name) {
    if (!ui::main_window_exists()) return false;
    return platform::testing::save_screenshot(ui::main_window_state().window,
                                              std::string(LARKSPAN_BINARY_DIR) + "/" + file_name);
}

// Every test gets its own temporary environment and a fresh, shown main window with its first tab.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensure_platform();
        environment_.emplace("larkspan-ui");
        auto created = ui::create_main_window();
        ASSERT_TRUE(created.has_value()) << platform::to_text(created.error());
        ASSERT_TRUE(wait_until([] { return ui::main_window_state().window.IsVisible(); }));
    }

    void TearDown() override {
        ui::discard_main_window();
        platform::testing::process_events();
        environment_.reset();
    }

    static ui::MainWindowState& state() { return ui::main_window_state(); }

  private:
    // Dropped only after the window is gone, so that its last writes still land in the test's folders.
    std::optional<test::TempEnvironment> environment_;
};

} // namespace larkspan::ui_test
