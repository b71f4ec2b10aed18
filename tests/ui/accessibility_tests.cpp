// What a screen reader finds in the main window after a response: every control named, the
// badges readable as text and the body's text readable through the text interface.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/send_server.hpp"
#include "ui/send_support.hpp"

namespace larkspan::ui_test {
namespace {

// The roles a user acts on: each needs a name to be told apart.
bool interactive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::ListItem:
        return true;
    default:
        return false;
    }
}

struct Seen {
    QAccessible::Role role;
    QString name;
    QString object; // the widget's objectName and class, for the failure message
};

// Every shown element under `root`, walking the accessible tree as a screen reader does.
void walk(QAccessibleInterface* iface, std::vector<Seen>& seen, int depth = 0) {
    if (!iface || !iface->isValid() || depth > 64) return;
    if (iface->state().invisible) return;
    QObject* object = iface->object();
    seen.push_back(
        {iface->role(), iface->text(QAccessible::Name),
         object ? object->objectName() + " (" + object->metaObject()->className() + ")" : QString()});
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), seen, depth + 1);
}

class AccessibilityTest : public MainWindowTest {
  protected:
    SendServer server;
};

TEST_F(AccessibilityTest, AfterAResponseEveryControlIsNamedAndTheBodyReads) {
    auto t = ui::selected_tab();
    ASSERT_TRUE(t);
    auto url = t->UrlBox;
    url.SetText(server.url("/json"));
    click(t->SendButton);
    ASSERT_TRUE(wait_until([&] { return t->StatusHost.Children().Size() > 0; }));
    platform::testing::process_events();

    QWidget* window = main_window_widget();
    ASSERT_NE(window, nullptr);
    std::vector<Seen> seen;
    walk(QAccessible::queryAccessibleInterface(window), seen);
    ASSERT_GT(seen.size(), 20u);

    std::vector<QString> names;
    for (const auto& s : seen) {
        names.push_back(s.name);
        if (!interactive(s.role)) continue;
        SCOPED_TRACE(s.object.toStdString());
        EXPECT_FALSE(s.name.trimmed().isEmpty()) << "role " << s.role;
    }
    auto named = [&](const QString& name, QAccessible::Role role) {
        for (const auto& s : seen)
            if (s.name == name && s.role == role) return true;
        return false;
    };
    // The sections, the tab strip and the add buttons by the names a user hears.
    for (const char* button : {"Params", "Headers", "Body", "Auth", "Add parameter"}) {
        SCOPED_TRACE(button);
        EXPECT_TRUE(named(button, QAccessible::Button));
    }
    EXPECT_TRUE(named("Add tab", QAccessible::Button));
    EXPECT_TRUE(named("Close tab", QAccessible::Button));
    bool tab_named = false; // the tab says its title, which follows the URL
    for (const auto& s : seen)
        tab_named =
            tab_named || (s.role == QAccessible::PageTab && s.name.contains(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(tab_named);

    const auto badges = badge_texts(*t);
    ASSERT_EQ(badges.size(), 3u);
    for (const auto& badge : badges) {
        SCOPED_TRACE(badge);
        EXPECT_TRUE(named(QString::fromStdString(badge), QAccessible::StaticText));
    }

    // The body through the text interface: whole, by line, by word, with the caret and a selection.
    auto* body = QAccessible::queryAccessibleInterface(widget_of(t->ResponseBody));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->role(), QAccessible::EditableText);
    EXPECT_TRUE(body->state().readOnly);
    EXPECT_TRUE(body->state().multiLine);
    QAccessibleTextInterface* text = body->textInterface();
    ASSERT_NE(text, nullptr);
    const QString expected = QString::fromStdString(t->ResponseBody.Text());
    ASSERT_EQ(text->characterCount(), expected.size());
    EXPECT_EQ(text->text(0, text->characterCount()), expected);
    EXPECT_EQ(body->text(QAccessible::Value), expected);
    EXPECT_EQ(text->cursorPosition(), 0);

    struct Case {
        int offset;
        QAccessible::TextBoundaryType boundary;
        const char* text;
        int start, end;
    };
    // {\n  "a": [\n    true,\n    null\n  ],\n  "b": 1\n}
    const int size = static_cast<int>(expected.size());
    const Case cases[] = {
        {0, QAccessible::LineBoundary, "{\n", 0, 2},
        {4, QAccessible::LineBoundary, "  \"a\": [\n", 2, 11},
        {size - 1, QAccessible::LineBoundary, "}", size - 1, size},
        {16, QAccessible::WordBoundary, "true", 15, 19},
        {0, QAccessible::CharBoundary, "{", 0, 1},
        {0, QAccessible::NoBoundary, nullptr, 0, size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " boundary " + std::to_string(c.boundary));
        int start = -1, end = -1;
        const QString got = text->textAtOffset(c.offset, c.boundary, &start, &end);
        EXPECT_EQ(got, c.text ? QString::fromUtf8(c.text) : expected);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }

    EXPECT_EQ(text->selectionCount(), 0);
    text->setSelection(0, 15, 19);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 15);
    EXPECT_EQ(end, 19);
    EXPECT_EQ(t->ResponseBody.SelectedText(), "true");
    EXPECT_EQ(text->cursorPosition(), 19);
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
}

// What the reader was told, recorded while a test listens as a screen reader does.
struct Told {
    QAccessible::Event type;
    int cursor;
    QString text;
};
std::vector<Told> told;

void record(QAccessibleEvent* event) {
    int cursor = -1;
    QString text;
    if (event->type() == QAccessible::TextCaretMoved)
        cursor = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
    if (event->type() == QAccessible::TextUpdated)
        text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    told.push_back({event->type(), cursor, text});
}

// Listens as a screen reader would. Only the platform turns accessibility on (an attaching reader
// asks it to); QAccessible::setActive merely tells observers, so the test asks the platform itself.
class Listening {
  public:
    Listening() : previous_(QAccessible::installUpdateHandler(record)) {
        told.clear();
        if (platform_) platform_->setActive(true);
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    ~Listening() {
        if (platform_) platform_->setActive(false);
        QAccessible::installUpdateHandler(previous_);
    }

  private:
    QAccessible::UpdateHandler previous_;
    QPlatformAccessibility* platform_ = QGuiApplicationPrivate::platformIntegration()->accessibility();
};

TEST_F(AccessibilityTest, AListeningReaderHearsTheCaretTheSelectionAndANewBody) {
    auto t = ui::selected_tab();
    ASSERT_TRUE(t);
    auto url = t->UrlBox;
    url.SetText(server.url("/json"));
    click(t->SendButton);
    ASSERT_TRUE(wait_until([&] { return t->StatusHost.Children().Size() > 0; }));

    Listening listening;
    ASSERT_TRUE(QAccessible::isActive());
    auto* body = widget_of(t->ResponseBody);
    ASSERT_NE(body, nullptr);
    auto carets = [] {
        std::vector<int> at;
        for (const auto& t : told)
            if (t.type == QAccessible::TextCaretMoved) at.push_back(t.cursor);
        return at;
    };
    // The viewer's caret moves with the selection keys; plain arrows scroll.
    QTest::keyClick(body, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(body, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(carets(), (std::vector<int>{2, 10}));
    EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                            [](const Told& t) { return t.type == QAccessible::TextSelectionChanged; }));
    int start = -1, end = -1;
    QAccessible::queryAccessibleInterface(body)->textInterface()->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 10);

    told.clear();
    url.SetText(server.url("/status/404"));
    click(t->SendButton);
    ASSERT_TRUE(wait_until([&] {
        for (const auto& t : told)
            if (t.type == QAccessible::TextUpdated && t.text == QStringLiteral("status body")) return true;
        return false;
    }));
}

} // namespace
} // namespace larkspan::ui_test
