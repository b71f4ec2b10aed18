// The viewer paints its text itself, so the toolkit's description of a scroll area would hand a
// screen reader an empty box; this one reads the viewer's string. Boundaries are looked for in the
// line around the offset only: a response may be megabytes on one line or many, and a reader asks
// for one line, word or character at a time.
#include "platform/qt/text_view_accessible.hpp"

#include "platform/qt/text_view.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace larkspan::platform::detail {

namespace {

// Qt asks describe() for an interface when an assistive tool looks at a widget, and it picks one
// by the widget's class name or by a mark left on it as a dynamic property. The interfaces keep no
// text: each query reads the widget as it is at that moment. News travels the other way through
// the tell functions, which post events for a text, caret or selection already changed. The
// factory has to be installed, and a widget marked, before Qt first asks about that widget, since
// Qt keeps the interface it was given.
constexpr char STATIC_TEXT[] = "larkspanStaticText";
constexpr char PAGE_TAB[] = "larkspanPageTab";

// A tab is called by the texts of its header, which follow the header as it changes.
class PageTabAccessible : public QAccessibleWidget {
  public:
    explicit PageTabAccessible(QWidget* tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}
    // A name set on the tab itself wins; only an empty one is put together from the marked parts
    // below it, so parts named "GET" and "Users" give "GET Users".
    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !text.isEmpty()) return text;
        for (QWidget* part : widget()->findChildren<QWidget*>()) {
            // isHidden() is the part's own state, so a part under a hidden parent still counts
            // towards the name.
            if (!part->property(STATIC_TEXT).toBool() || part->isHidden() || part->accessibleName().isEmpty())
                continue;
            if (!text.isEmpty()) text += QLatin1Char(' ');
            text += part->accessibleName();
        }
        return text;
    }
};

// Offsets are UTF-16 positions in the viewer's string, the same ones its anchor and caret use, so
// only the integer width is converted.
class TextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit TextViewAccessible(TextViewWidget* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast has to come before the pointer turns into void*: with two bases the text
        // interface lies at another address than the object, and Qt casts the pointer straight
        // back to the interface.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The role is that of editable text, so this flag is what tells a reader that typing does
        // nothing.
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return view()->text();
        return QAccessibleWidget::text(t);
    }

    // Selection and caret: the viewer holds one selection, from its anchor to its caret.
    void selection(int index, int* start, int* end) const override {
        const auto [from, to] = view()->selection();
        // An index other than 0 and a bare caret both give the empty range 0 to 0.
        const bool has = index == 0 && from != to;
        *start = has ? static_cast<int>(from) : 0;
        *end = has ? static_cast<int>(to) : 0;
    }
    int selectionCount() const override {
        const auto [from, to] = view()->selection();
        return from != to ? 1 : 0;
    }
    // Replaces the current selection, as there is room for one only.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        // Collapses onto the caret, not the anchor, so the caret stays where it is.
        if (index == 0) view()->set_selection(view()->cursor_offset(), view()->cursor_offset());
    }
    void setSelection(int index, int start, int end) override {
        // The start becomes the anchor and the end the caret, so a start after the end selects
        // backwards.
        if (index == 0) view()->set_selection(clamp(start), clamp(end));
    }
    int cursorPosition() const override { return static_cast<int>(view()->cursor_offset()); }
    void setCursorPosition(int position) override { view()->set_selection(clamp(position), clamp(position)); }

    QString text(int start, int end) const override {
        // An end before the start gives an empty string: 5 and 2 become 5 and 5.
        const qsizetype from = clamp(start), to = std::max(from, clamp(end));
        return view()->text().mid(from, to - from);
    }
    int characterCount() const override { return static_cast<int>(view()->text().size()); }

    // Finds the item around the offset and its range, end exclusive. In "ab cd\nef", word at
    // offset 4: the line is 0 to 6, the boundary before 4 is 3 and the next one 5, so the answer
    // is "cd", 3 to 5.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override {
        const QString& all = view()->text();
        const qsizetype at = clamp(offset);
        qsizetype from = 0, to = all.size();
        if (boundary == QAccessible::NoBoundary) {
            // the whole text
        } else if (at >= all.size()) {
            // Past the last character there is nothing to index, so the range is empty and sits at
            // the end.
            from = to = all.size();
        } else if (boundary == QAccessible::CharBoundary) {
            from = at;
            // A surrogate pair is one character to the reader, so it is taken whole.
            to = at + (all[at].isHighSurrogate() && at + 1 < all.size() ? 2 : 1);
        } else {
            // A line runs from its start to the next line's start, its line end included.
            from = at > 0 ? all.lastIndexOf(QLatin1Char('\n'), at - 1) + 1 : 0;
            // Searching from the offset itself keeps a newline in the line it ends. The backward
            // search starts one earlier and is skipped at 0, because Qt reads -1 as the end of the
            // string.
            const qsizetype line_end = all.indexOf(QLatin1Char('\n'), at);
            to = line_end < 0 ? all.size() : line_end + 1;
            if (boundary == QAccessible::WordBoundary || boundary == QAccessible::SentenceBoundary) {
                const QStringView line = QStringView(all).mid(from, to - from);
                QTextBoundaryFinder finder(boundary == QAccessible::WordBoundary
                                               ? QTextBoundaryFinder::Word
                                               : QTextBoundaryFinder::Sentence,
                                           line.data(), static_cast<int>(line.size()));
                finder.setPosition(static_cast<int>(at - from));
                // An offset already on a boundary starts its own item; stepping back from there
                // would give the previous word.
                const qsizetype item_start =
                    finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
                finder.setPosition(static_cast<int>(std::max<qsizetype>(item_start, 0)));
                const qsizetype item_end = finder.toNextBoundary();
                // The finder counts from the line's start. The end is set first because it needs
                // that start, which the next step overwrites.
                to = from + (item_end < 0 ? line.size() : item_end);
                from += std::max<qsizetype>(item_start, 0);
            }
        }
        *start = static_cast<int>(from);
        *end = static_cast<int>(to);
        return all.mid(from, to - from);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override {
        int at_start = 0, at_end = 0;
        textAtOffset(offset, boundary, &at_start, &at_end);
        if (at_start <= 0 || boundary == QAccessible::NoBoundary) {
            *start = *end = 0;
            return {};
        }
        // The character before this item's start belongs to the previous item. Gaps are items too:
        // before "cd" in "ab cd" comes the space.
        return textAtOffset(at_start - 1, boundary, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override {
        int at_start = 0, at_end = 0;
        textAtOffset(offset, boundary, &at_start, &at_end);
        if (at_end >= characterCount() || boundary == QAccessible::NoBoundary) {
            *start = *end = characterCount();
            return {};
        }
        // The end is exclusive, so it is already the first offset of the next item.
        return textAtOffset(at_end, boundary, start, end);
    }

    // Geometry is not told: the viewer measures only what it paints.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

  private:
    TextViewWidget* view() const { return static_cast<TextViewWidget*>(widget()); }
    // The text's size is a valid result: it is the caret's place after the last character.
    qsizetype clamp(int offset) const { return std::clamp<qsizetype>(offset, 0, view()->text().size()); }
};

// Null leaves the object to Qt's other factories and its own descriptions. A new interface passes
// to Qt, which deletes it.
QAccessibleInterface* describe(const QString& class_name, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (class_name == QLatin1String(TextViewWidget::staticMetaObject.className()))
        return new TextViewAccessible(static_cast<TextViewWidget*>(widget));
    if (widget->property(STATIC_TEXT).toBool()) return new QAccessibleWidget(widget, QAccessible::StaticText);
    if (widget->property(PAGE_TAB).toBool()) return new PageTabAccessible(widget);
    return nullptr;
}

} // namespace

void install_accessible_factory() {
    // The static's initialiser runs once; the comma gives it a value, as installFactory() returns
    // none.
    static const bool installed = (QAccessible::installFactory(describe), true);
    (void)installed;
}

// Call it after the viewer has its new text, with the old one passed in: the event tells both, as
// one replacement from offset 0. The caret follows, so its offset refers to a text the reader
// already knows.
void tell_text_replaced(TextViewWidget* view, const QString& previous) {
    if (!QAccessible::isActive()) return;
    QAccessibleTextUpdateEvent replaced(view, 0, previous, view->text());
    QAccessible::updateAccessibility(&replaced);
    tell_caret_moved(view);
}

void tell_caret_moved(TextViewWidget* view) {
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent caret(view, static_cast<int>(view->cursor_offset()));
    QAccessible::updateAccessibility(&caret);
    const auto [from, to] = view->selection();
    QAccessibleTextSelectionEvent selection(view, static_cast<int>(from), static_cast<int>(to));
    // The event would otherwise put the caret at the selection's end; for one made backwards from
    // 8 to 3 it is at 3.
    selection.setCursorPosition(static_cast<int>(view->cursor_offset()));
    QAccessible::updateAccessibility(&selection);
}

void mark_static_text(QWidget* widget) {
    // Setting a property sends the widget a change event, which a repeated call avoids.
    if (!widget->property(STATIC_TEXT).toBool()) widget->setProperty(STATIC_TEXT, true);
}

} // namespace larkspan::platform::detail

namespace larkspan::platform::detail {

// The name comes from parts below the tab that went through mark_static_text() and have an
// accessible name.
void mark_page_tab(QWidget* widget) {
    widget->setProperty(PAGE_TAB, true);
}

} // namespace larkspan::platform::detail
