/*
 * Short readers and drivers over the one shared main-window state: tabs come in the order
 * ui::ordered_tabs() gives, the tab view and menu items through ui::main_window_state(), and input
 * reaches the Qt widgets as simulated keys and clicks. The helpers that assert return void, and a
 * failed ASSERT ends only the helper, so the calling test runs on.
 */
#pragma once
// Helpers of the main-window, tab, page and editor tests.
#include <QTest>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/xaml.hpp"
#include "ui/main_window.hpp"
#include "ui/markup.hpp"
#include "ui/request_page.hpp"
#include "ui/tabs.hpp"
#include "ui/ui_fixture.hpp"

namespace larkspan::ui_test {

inline std::vector<std::uint64_t> tab_ids() {
    std::vector<std::uint64_t> ids;
    for (const auto& tab : ui::ordered_tabs())
        ids.push_back(tab->tab_id);
    return ids;
}

inline std::shared_ptr<ui::RequestTab> tab_at(std::size_t index) {
    auto tabs = ui::ordered_tabs();
    // Past the end gives null, so a test that dereferences the result must first have enough tabs
    // open.
    return index < tabs.size() ? tabs[index] : nullptr;
}

// Opens tabs until `count` are open; the last one ends up selected.
inline void open_tabs_until(std::size_t count) {
    // The count is read afresh each round; a failed open returns through the ASSERT instead of
    // looping forever.
    while (ui::ordered_tabs().size() < count) {
        auto opened = ui::open_new_tab();
        ASSERT_TRUE(opened.has_value()) << platform::to_text(opened.error());
    }
}

inline void select(const ui::RequestTab& tab) {
    ui::main_window_state().tabs.SetSelectedItem(tab.tab_item);
}

// IsEnabled of the File menu's position-dependent items.
struct PositionItems {
    bool others, left, right;
    bool operator==(const PositionItems&) const = default;
};

inline PositionItems position_items() {
    std::map<ui::MenuAction, bool> enabled;
    for (const auto& [action, item] : ui::main_window_state().menu_items)
        enabled[action] = item.IsEnabled();
    // An action missing from menu_items reads as false here, the same as a disabled item.
    return {enabled[ui::MenuAction::CloseOthers], enabled[ui::MenuAction::CloseLeft],
            enabled[ui::MenuAction::CloseRight]};
}

inline void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
}

inline void click(const platform::UIElement& element) {
    auto* widget = widget_of(element);
    ASSERT_NE(widget, nullptr) << "element not realized";
    QTest::mouseClick(widget, Qt::LeftButton);
}

inline bool shows(const platform::UIElement& element) {
    return element.Visibility() == platform::Visibility::Visible;
}

template <class T> T named(const platform::Object& root, std::string_view name) {
    auto found = ui::find_named<T>(root, name);
    EXPECT_TRUE(found.has_value()) << name;
    // A missing name fails the test but still returns, with a default T, because ASSERT cannot be
    // used in a function that returns a value.
    return found ? *found : T{};
}

} // namespace larkspan::ui_test
