// The read-only multi-line text box: placeholder, selection by keys and mouse, copying, scrolling
// over a long line, and turning editable.
#include "gallery.hpp"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace larkspan::platform_test {
namespace {

// Shows a read-only text box in a real window, sends it Qt key and mouse events, and checks what
// the element reports against what the widget shows. The fixture builds the window from this
// markup before each test, and the tests reach the Qt widget through view(), which looks it up
// anew at each call. That matters where read-only mode is switched, because a different kind of
// widget then stands behind the same element.
std::string viewer_markup() {
    return "<Grid " + std::string(ui::XMLNS) + R"x( Padding="12">
  <TextBox x:Name="Body" IsReadOnly="True" AcceptsReturn="True" TextWrapping="NoWrap" FontFamily=")x" +
           std::string(ui::CODE_FONT) +
           R"x(" PlaceholderText="(empty response body)" IsSpellCheckEnabled="False" ScrollViewer.HorizontalScrollBarVisibility="Auto" ScrollViewer.VerticalScrollBarVisibility="Auto"/>
</Grid>)x";
}

class TextViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = Window::create();
        root = must(ui::load_xaml<Grid>(viewer_markup()));
        box = must(ui::find_named<TextBox>(root, "Body"));
        window.SetContent(root);
        window.Resize(600, 400);
        window.Activate();
        // The predicate tests for null before visibility, so it can be polled while the element
        // has no widget. If the wait fails, GoogleTest skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(testing::wait_until([&] { return view() && view()->isVisible(); }, 5000));
        QApplication::setActiveWindow(view()->window());
        view()->setFocus();
        testing::process_events();
    }
    void TearDown() override {
        window.Close();
        testing::process_events();
    }
    // QAbstractScrollArea is the common base of the read-only view and of QPlainTextEdit, so this
    // cast fits both modes. Don't keep the pointer across a change of IsReadOnly.
    QAbstractScrollArea* view() const {
        return static_cast<QAbstractScrollArea*>(static_cast<QWidget*>(testing::widget_of(box)));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(view(), k, mods); }

    Window window;
    Grid root;
    TextBox box;
};

TEST_F(TextViewTest, SelectsByKeysAndMouseAndCopies) {
    EXPECT_EQ(view()->objectName(), "Body");
    EXPECT_EQ(box.PlaceholderText(), "(empty response body)");
    // The text mixes a CRLF and a bare LF, and its é takes two bytes in UTF-8, so the expectations
    // also check that a selection maps back to the original bytes.
    box.SetText("alpha beta\r\ngamma \xC3\xA9\nlast");
    // Keys: the selection grows from its moving end; a carriage return belongs to the line end.
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(box.SelectedText(), "alpha beta");
    // The caret leaves column 10 for a line of only 7 characters, so it stops at that line's end
    // and the selection takes in the whole CRLF.
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(box.SelectedText(), "alpha beta\r\ngamma \xC3\xA9");
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(box.SelectedText(), "alpha beta\r\ngamma ");
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box.SelectedText(), "alpha beta\r\ngamma \xC3\xA9\nlast");
    // Emptied first, so that text left by an earlier copy cannot satisfy the check.
    QApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("alpha beta\r\ngamma \xC3\xA9\nlast"));

    // Mouse: a drag past the end of the first line selects up to its end; a double click a word.
    QWidget* port = view()->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(5, 8));
    // Built by hand because a drag needs the left button in the held-buttons argument, while the
    // button that caused a move event is none.
    QMouseEvent move(QEvent::MouseMove, QPointF(port->width() - 4, 8),
                     port->mapToGlobal(QPointF(port->width() - 4, 8)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(port->width() - 4, 8));
    EXPECT_EQ(box.SelectedText(), "alpha beta");
    QTest::mouseDClick(port, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(box.SelectedText(), "alpha");
    // Extends the selection from "alpha" onto the second line, so the pictures show one that
    // crosses a line break.
    key(Qt::Key_Down, Qt::ShiftModifier);
    for (bool dark : {false, true}) {
        testing::set_dark_theme(dark);
        EXPECT_TRUE(testing::save_screenshot(window, std::string(LARKSPAN_BINARY_DIR) +
                                                         "/platform-text-view-" + (dark ? "dark" : "light") +
                                                         ".png"));
    }
    // The fixture does not reset the theme, so the test does.
    testing::set_dark_theme(false);

    // A new text starts with nothing selected; an empty one shows the placeholder again.
    box.SetText("other");
    EXPECT_EQ(box.SelectedText(), "");
    box.SelectAll();
    EXPECT_EQ(box.SelectedText(), "other");
    box.SetText("");
    EXPECT_EQ(box.SelectedText(), "");
}

TEST_F(TextViewTest, WideCharactersAreMeasuredNotCounted) {
    box.SetText("plain line\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E word");
    // The advance of three wide characters and a space puts the press one pixel into "word". With
    // 8-pixel cells and double-width characters that is 56, so x is 61; counting each character as
    // one cell would read this as column 7 and select only "d".
    const double before = QFontMetricsF(view()->font())
                              .horizontalAdvance(QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E "));
    const int line_height = QFontMetricsF(view()->font()).height();
    const int y = 4 + line_height + line_height / 2;
    QWidget* port = view()->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(static_cast<int>(4 + before + 1), y));
    QMouseEvent move(QEvent::MouseMove, QPointF(port->width() - 4, y),
                     port->mapToGlobal(QPointF(port->width() - 4, y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(port->width() - 4, y));
    EXPECT_EQ(box.SelectedText(), "word");
}

TEST_F(TextViewTest, LongLinesAndManyLinesScroll) {
    // Two million characters on one line: the width comes from the columns, the end is reachable.
    box.SetText(std::string(2'000'000, 'x') + "END");
    QScrollBar* h = view()->horizontalScrollBar();
    // Asks for an average of more than 4 pixels per character.
    EXPECT_GT(h->maximum(), 2'000'000 * 4);
    key(Qt::Key_End);
    EXPECT_EQ(h->value(), h->maximum());
    key(Qt::Key_Home);
    EXPECT_EQ(h->value(), 0);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box.SelectedText().size(), 2'000'003u);

    std::string lines;
    for (int i = 0; i < 100'000; ++i)
        lines += "line " + std::to_string(i) + "\n";
    box.SetText(lines);
    QScrollBar* v = view()->verticalScrollBar();
    EXPECT_EQ(v->value(), 0);
    EXPECT_GT(v->maximum(), 99'000);
    key(Qt::Key_PageDown);
    EXPECT_GT(v->value(), 0);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v->value(), v->maximum());
    key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(box.SelectedText(), "");
    testing::process_events(); // paints the top and the bottom without laying out the rest
}

// The amber under a marked range, sampled in the middle of its first line's cell.
QColor colour_at(QAbstractScrollArea* view, QPoint at) {
    return view->viewport()->grab().toImage().pixelColor(at);
}

TEST_F(TextViewTest, MarksPaintTheirRangesAndTheCurrentOneScrollsIntoView) {
    std::string lines;
    for (int i = 0; i < 2'000; ++i)
        lines += "row " + std::to_string(i) + "\n";
    box.SetText(lines);
    testing::process_events();
    const QColor plain = colour_at(view(), QPoint(2, 2));
    // "row" of the first line and of line 1500 (its offset in UTF-16 units).
    const std::size_t far = lines.find("row 1500");
    // Ranges are half-open, so {0, 3} covers "row", and the last argument is the index of the
    // current mark. The text is ASCII, so the byte offset from find() equals the UTF-16 offset.
    box.SetHighlights({{0, 3}, {far, far + 3}}, 1);
    EXPECT_EQ(box.HighlightCount(), 2u);
    testing::process_events();
    QScrollBar* v = view()->verticalScrollBar();
    // The current mark comes into the middle of the view.
    EXPECT_LT(v->value(), 1500 - v->pageStep() / 4);
    // With a page of 40 lines, for example, the two bounds allow a top line from 1471 to 1489.
    EXPECT_GT(v->value() + v->pageStep(), 1500 + v->pageStep() / 4);
    box.SetHighlights({{0, 3}, {far, far + 3}}, 0);
    testing::process_events();
    EXPECT_EQ(v->value(), 0);
    const QFontMetricsF fm(view()->font());
    const QPoint inside(4 + static_cast<int>(fm.horizontalAdvance(QLatin1Char('r')) / 2),
                        4 + static_cast<int>(fm.height() / 2));
    const QColor current = colour_at(view(), inside);
    EXPECT_NE(current, plain);
    box.SetHighlights({{0, 3}, {far, far + 3}}, 1);
    // Making the far mark current scrolled the view away, so it goes back to the top to sample the
    // first mark as a non-current one.
    v->setValue(0);
    testing::process_events();
    const QColor other = colour_at(view(), inside);
    EXPECT_NE(other, plain);
    EXPECT_NE(other, current); // the current mark is distinct

    // A new text drops the marks.
    box.SetText("row");
    EXPECT_EQ(box.HighlightCount(), 0u);
    testing::process_events();
    EXPECT_EQ(colour_at(view(), inside), plain);
}

TEST_F(TextViewTest, BecomesAnEditorWhenNoLongerReadOnly) {
    box.SetText("first");
    box.SetIsReadOnly(false);
    // The widget is polled for, and only then fetched, since the switch need not be finished when
    // the setter returns.
    ASSERT_TRUE(testing::wait_until([&] { return qobject_cast<QPlainTextEdit*>(view()) != nullptr; }, 2000));
    auto* editor = qobject_cast<QPlainTextEdit*>(view());
    EXPECT_EQ(editor->objectName(), "Body");
    EXPECT_EQ(editor->toPlainText(), "first");
    // Typing inserts at the caret, so it has to stand after "first" for the result to be "first!".
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, "!");
    EXPECT_EQ(box.Text(), "first!");
    box.SetIsReadOnly(true);
    ASSERT_TRUE(testing::wait_until([&] { return view() && !qobject_cast<QPlainTextEdit*>(view()); }, 2000));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box.SelectedText(), "first!");
}

} // namespace
} // namespace larkspan::platform_test
