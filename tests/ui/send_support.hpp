/*
 * Lets the UI tests act on a tab through simulated mouse and key events and read the response card
 * back from its live elements. The input helpers look up the widget behind an element and send Qt
 * events to it, while the others only read. No state is kept here, and the history is loaded anew
 * for each count, so tests can poll it.
 */
#pragma once
// Helpers shared by the send, response and dialog tests.
#include <QTest>

#include <string>
#include <vector>

#include "platform/xaml.hpp"
#include "storage/history.hpp"
#include "ui/markup.hpp"
#include "ui/request_page.hpp"
#include "ui/tabs.hpp"
#include "ui/ui_fixture.hpp"

namespace larkspan::ui_test {

// The texts of the badges in the card's StatusHost, in order.
inline std::vector<std::string> badge_texts(const ui::RequestTab& tab) {
    std::vector<std::string> texts;
    auto badges = tab.StatusHost.Children();
    for (std::uint32_t i = 0; i < badges.Size(); ++i) {
        auto badge = badges.GetAt(i);
        if (auto border = badge.as<platform::Border>()) {
            auto text = border->Child().as<platform::TextBlock>();
            texts.push_back(text ? text->Text() : "<not a text block>");
        } else if (auto block = badge.as<platform::TextBlock>()) {
            texts.push_back(block->Text());
        } else {
            texts.push_back("<unknown badge>");
        }
    }
    return texts;
}

inline std::size_t history_count() {
    return load_history().size();
}

inline void click(const platform::UIElement& element) {
    auto* widget = widget_of(element);
    // A failed ASSERT leaves only this helper; the calling test runs on without the click.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
}

inline void press_enter(const platform::UIElement& element) {
    auto* widget = widget_of(element);
    ASSERT_NE(widget, nullptr);
    QTest::keyClick(widget, Qt::Key_Return);
}

inline platform::SelectorBar response_tabs(const ui::RequestTab& tab) {
    auto bar = ui::find_named<platform::SelectorBar>(tab.tab_item.Content(), "ResponseTabs");
    return bar ? *bar : platform::SelectorBar{};
}

inline bool shows(const platform::UIElement& element) {
    return element.Visibility() == platform::Visibility::Visible;
}

} // namespace larkspan::ui_test
