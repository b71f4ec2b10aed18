// Text entry. The node holds the text; the widget shows the text of `shown_revision`, so that a
// sync need not read a large text back from the widget to compare it.
#include "platform/qt/text_box.hpp"

#include "platform/qt/framework.hpp"
#include "platform/qt/keys.hpp"
#include "platform/qt/realize.hpp"
#include "platform/qt/text_view.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QHelpEvent>
#include <QTextCursor>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace larkspan::platform {

using detail::Event;
using detail::Kind;
using detail::Node;
using detail::NodePtr;
using detail::on;
using detail::raise;
using detail::sync;

namespace detail {

namespace {

// TextBox, PasswordBox and AutoSuggestBox.
struct TextBoxState : ElementState {
    // The header becomes a label above the editor when create_text_box runs; the placeholder is
    // passed to the editor by sync_text_box.
    std::string placeholder, header;
    // For a TextBox these flags also choose the widget: a QLineEdit without accepts_return, a
    // QPlainTextEdit with it, and the viewer when it is also read-only and does not wrap.
    bool read_only = false, accepts_return = false, spell_check = true, wrap = false;
    int max_length = 0; // what typing may grow the text to, in UTF-16 units; 0: no limit
    ScrollBar hscroll = ScrollBar::Auto, vscroll = ScrollBar::Auto;
    bool peek = false;                  // PasswordBox: the reveal button
    bool update_text_on_select = false; // AutoSuggestBox
    std::vector<std::string> items_source;
    // Set by SetItemsSource for a non-empty list in a visible box, cleared when a suggestion is
    // chosen; sync_text_box opens or hides the popup to match.
    bool suggestion_open = false;
    // `text` changes bump its revision; the widget holds the text of `shown_revision`.
    std::uint64_t text_revision = 1, shown_revision = 0;
    // Find marks of the read-only viewer, dropped with a new text; `marks_shown` is false until the
    // widget has them.
    std::vector<TextRange> marks;
    // Index into `marks` of the mark to scroll to and draw in the deeper colour; -1 for none.
    std::int32_t current_mark = -1;
    bool marks_shown = true;
    // One line only: the tooltip for the character under the mouse; empty: the element's own.
    std::function<std::string(std::size_t)> hover_tip;
};

// The three element types below share make_state, so their nodes hold a TextBoxState; pass no node
// of another kind.
TextBoxState& box(Node& n) {
    return state_of<TextBoxState>(n);
}
const TextBoxState& box(const Node& n) {
    return state_of<TextBoxState>(n);
}

constexpr EnumName<bool> REVEAL_MODE[] = {{"Peek", true}, {"Hidden", false}};

// Leaves off the trailing comma, which each table adds itself; undefined again after the last
// table.
#define TEXT_BOX_COMMON                                                                                      \
    property<&TextBoxState::placeholder, text_value>("PlaceholderText"),                                     \
        property<&TextBoxState::header, text_value>("Header")

// Text is bound to Node::text and not to TextBoxState. A new widget starts with shown_revision 0
// while text_revision is at least 1, so its first sync shows whatever the node then holds.
constexpr Property TEXT_BOX_PROPERTIES[] = {
    property<&Node::text, text_value>("Text"),
    TEXT_BOX_COMMON,
    property<&TextBoxState::read_only, bool_value>("IsReadOnly"),
    property<&TextBoxState::accepts_return, bool_value>("AcceptsReturn"),
    property<&TextBoxState::spell_check, bool_value>("IsSpellCheckEnabled"),
    property<&TextBoxState::wrap, wrapping_value>("TextWrapping"),
    {"MaxLength",
     [](Node& n, const MarkupValue& v) {
         // 0 passes and means no limit, while -5 parses as a number but is then reported as a bad
         // value. An error from number_into is returned as it is.
         auto e = number_into(box(n).max_length, v, parse_int, "length");
         return !e && box(n).max_length < 0 ? bad_value("length", v) : e;
     }},
    property<&TextBoxState::hscroll, scroll_bar_value>("ScrollViewer.HorizontalScrollBarVisibility"),
    property<&TextBoxState::vscroll, scroll_bar_value>("ScrollViewer.VerticalScrollBarVisibility"),
};
// The password is the same Node::text under another markup name, so set_text and sync_text_box
// treat it like the text of the other boxes.
constexpr Property PASSWORD_BOX_PROPERTIES[] = {
    TEXT_BOX_COMMON,
    property<&Node::text, text_value>("Password"),
    {"PasswordRevealMode",
     [](Node& n, const MarkupValue& v) {
         return enum_into(box(n).peek, v, REVEAL_MODE, "PasswordRevealMode");
     }},
};
constexpr Property AUTO_SUGGEST_BOX_PROPERTIES[] = {
    property<&Node::text, text_value>("Text"),
    TEXT_BOX_COMMON,
    property<&TextBoxState::update_text_on_select, bool_value>("UpdateTextOnSelect"),
};
#undef TEXT_BOX_COMMON

// Read-only multi-line boxes that do not wrap show large texts: they get the light viewer.
bool uses_text_view(const Node& n) {
    // All the conditions matter: an editable or wrapping text needs QPlainTextEdit, and the other
    // kinds have one line. sync_text_box compares this answer with the widget in place, so a
    // change of read_only or wrap can swap the widget.
    return n.kind == Kind::TextBox && box(n).accepts_return && box(n).read_only && !box(n).wrap;
}

// A text from code is kept whole even when longer than MaxLength; typing only never makes it longer.
int typing_limit(const Node& n, qsizetype current_length) {
    // With MaxLength 10 and 15 characters set from code the result is 15, so nothing is cut. Once
    // the user has deleted down to 12 it is 12, and for shorter texts than 10 it stays at 10. Both
    // numbers count UTF-16 units, as QString::size does.
    const int limit = box(n).max_length;
    if (limit <= 0) return 32767; // the toolkit's own default
    return static_cast<int>(std::max<qsizetype>(limit, current_length));
}

// Asks the box's hover tip for the character position under the mouse when a tooltip is due;
// Qt delivers that moment as one event, so nothing runs while the mouse merely moves.
class HoverTipFilter : public QObject {
  public:
    // The line is the filter's parent and deletes it, so line_ stays valid as long as the filter
    // lives. The node is held weakly, so that the widget does not keep it alive.
    HoverTipFilter(QLineEdit* line, std::weak_ptr<Node> node) : QObject(line), line_(line), node_(std::move(node)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // False lets the event go on to the line edit, so without a tip function or with an empty
        // tip the usual tooltip handling applies. True ends the event here.
        if (watched != line_ || event->type() != QEvent::ToolTip) return false;
        NodePtr node = node_.lock();
        if (!node || !box(*node).hover_tip) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        // The position runs from 0 to the length of the text, so the tip function has to accept
        // one past the last character. The clamp keeps a negative value from turning into a huge
        // size_t.
        const int position = line_->cursorPositionAt(help->pos());
        const std::string tip = box(*node).hover_tip(static_cast<std::size_t>(std::max(position, 0)));
        if (tip.empty()) return false;
        QToolTip::showText(help->globalPos(), qs(tip), line_);
        return true;
    }

  private:
    QLineEdit* line_;
    std::weak_ptr<Node> node_;
};

// Builds the editor, wires its signals so that the user's edits reach the node, and returns the
// widget for the layout. Text, placeholder and read-only state are left to sync_text_box, which
// has to run afterwards. The lambdas hold the node weakly because a signal may come when it is
// gone, and each connection ends with its editor.
QWidget* create_text_box(Node& n, QWidget* parent) {
    std::weak_ptr<Node> weak = n.shared_from_this();
    box(n).shown_revision = 0; // a new widget shows no text yet
    // The marks stay in the node when the widget is replaced, so a new viewer has to be given them
    // again.
    box(n).marks_shown = false;
    QWidget* host = parent;
    if (!box(n).header.empty()) {
        auto* outer = new QWidget(parent);
        auto* box = new QVBoxLayout(outer);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(6);
        // The local layout `box` hides the function of that name, hence the direct call of
        // state_of.
        auto* label = new QLabel(qs(state_of<TextBoxState>(n).header), outer);
        label->setObjectName(QStringLiteral("Header"));
        box->addWidget(label);
        n.outer = outer;
        host = outer;
    }
    QWidget* editor = nullptr;
    if (uses_text_view(n)) {
        // No signal is wired here: the viewer's text changes through sync_text_box and not by
        // typing.
        editor = new TextViewWidget(host);
    } else if (n.kind == Kind::TextBox && box(n).accepts_return) {
        auto* plain = new QPlainTextEdit(host);
        plain->setTabChangesFocus(false);
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [weak, plain] {
            NodePtr node = weak.lock();
            if (!node) return;
            const QString value = plain->toPlainText();
            if (box(*node).max_length > 0) {
                // node->text still holds the text from before this edit, so an overlong text from
                // code may keep its length. It is converted first because the limit counts UTF-16
                // units and the node holds UTF-8.
                const int room = typing_limit(*node, qs(node->text).size());
                if (value.size() > room) {
                    // Typed or pasted past the limit: the excess just before the cursor goes again,
                    // and the removal comes back here with the text that fits.
                    QTextCursor cursor = plain->textCursor();
                    // With a limit of 10, pasting 3 characters at position 4 of a full text gives
                    // 13 characters and a cursor at 7. The excess is 3, so 4 to 7 is selected and
                    // removed, and the old text is whole again.
                    cursor.setPosition(std::max(0, cursor.position() - static_cast<int>(value.size() - room)),
                                       QTextCursor::KeepAnchor);
                    cursor.removeSelectedText();
                    return;
                }
            }
            std::string text = us(value);
            // QPlainTextEdit also emits textChanged when just the formatting changes; that must
            // not count as an edit.
            if (text == node->text) return;
            node->text = std::move(text);
            // The widget already shows this text, so both revisions move together and the next
            // sync does not write it back. This comes before the event, so that a handler calling
            // Text or SetText finds the node up to date.
            box(*node).shown_revision = ++box(*node).text_revision;
            TextChangedEventArgs args;
            raise(*node, Event::TextChanged, &args);
        });
        editor = plain;
    } else {
        auto* line = new QLineEdit(host);
        line->setMinimumHeight(32);
        if (n.kind == Kind::TextBox) line->installEventFilter(new HoverTipFilter(line, weak));
        if (n.kind == Kind::PasswordBox) {
            line->setEchoMode(QLineEdit::Password);
            if (box(n).peek) {
                QAction* reveal =
                    line->addAction(glyph_icon(std::string("\xee\x9e\xb3")), QLineEdit::TrailingPosition);
                // Each click toggles between hidden and readable. The mode lives in the line edit
                // alone, so a rebuilt widget starts hidden.
                QObject::connect(reveal, &QAction::triggered, line, [line] {
                    line->setEchoMode(line->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                              : QLineEdit::Password);
                });
            }
        }
        // textEdited comes for the user's edits and not for setText, so a text from code is not
        // reported as user input.
        QObject::connect(line, &QLineEdit::textEdited, line, [weak, line](const QString& value) {
            NodePtr node = weak.lock();
            if (!node) return;
            // Lowers the limit as an overlong text gets shorter. Without this the text could grow
            // back to its old length until the next sync.
            line->setMaxLength(typing_limit(*node, value.size()));
            node->text = us(value);
            box(*node).shown_revision = ++box(*node).text_revision;
            // AutoSuggestBox handlers are told the reason for the change; typing in a PasswordBox
            // updates the node and raises no event.
            if (node->kind == Kind::AutoSuggestBox) {
                AutoSuggestBoxTextChangedEventArgs args(AutoSuggestionBoxTextChangeReason::UserInput);
                raise(*node, Event::TextChanged, &args);
            } else if (node->kind != Kind::PasswordBox) {
                TextChangedEventArgs args;
                raise(*node, Event::TextChanged, &args);
            }
        });
        if (n.kind == Kind::AutoSuggestBox) {
            auto* completer = new QCompleter(new QStringListModel(line), line);
            // The list comes from SetItemsSource and is shown as given; a filtering mode would
            // hide entries that do not begin with the typed text.
            completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            line->setCompleter(completer);
            QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), line,
                             [weak, line](const QString& chosen) {
                                 NodePtr node = weak.lock();
                                 if (!node) return;
                                 if (box(*node).update_text_on_select) {
                                     // setText moves the cursor and emits textChanged, so it is
                                     // skipped when the popup has already filled in the choice.
                                     if (line->text() != chosen) line->setText(chosen);
                                     node->text = us(chosen);
                                     box(*node).shown_revision = ++box(*node).text_revision;
                                 } else {
                                     line->setText(qs(node->text));
                                 }
                                 // Cleared before the event, so that a handler can open the list
                                 // again with SetItemsSource; clearing it afterwards would undo
                                 // that.
                                 box(*node).suggestion_open = false;
                                 AutoSuggestBoxTextChangedEventArgs args(
                                     AutoSuggestionBoxTextChangeReason::SuggestionChosen);
                                 raise(*node, Event::TextChanged, &args);
                             });
            // Keeps the node's text when the highlighted suggestion fills the box.
            QObject::connect(line, &QLineEdit::textChanged, line, [weak](const QString& value) {
                // Typing comes through here as well as through textEdited. The second bump does no
                // harm, since both revisions end up equal again.
                if (NodePtr node = weak.lock()) {
                    node->text = us(value);
                    box(*node).shown_revision = ++box(*node).text_revision;
                }
            });
        }
        editor = line;
    }
    // The cast holds because the header branch gave `outer` a QVBoxLayout. Stretch 1 gives the
    // editor the height that the label leaves.
    if (n.outer) static_cast<QVBoxLayout*>(n.outer->layout())->addWidget(editor, 1);
    // This is the editor itself even when there is an outer widget; sync_text_box and the
    // selection methods cast it to find out which editor it is.
    n.widget = editor;
    install_key_filter(editor, n.shared_from_this());
    return n.layout_widget();
}

// Brings the editor in line with the node, and needs the n.widget that create_text_box set. The
// text is handed over when its revision differs; placeholder and scroll policies are simply set
// again.
void sync_text_box(Node& n) {
    QWidget* w = n.widget;
    const bool viewer = dynamic_cast<TextViewWidget*>(w) != nullptr;
    if (n.kind == Kind::TextBox && box(n).accepts_return && viewer != uses_text_view(n)) {
        // Read-only and editable multi-line boxes are different widgets: build the other one.
        NodePtr parent = n.parent.lock();
        // Nothing below may touch `w` after this, hence the return. The replacement starts at
        // shown_revision 0 and so gets the text and the marks again.
        unrealize(n);
        if (parent) children_changed(*parent);
        return;
    }
    apply_font(w, n);
    // Has to be read before the next line makes the revisions equal; the other way round no text
    // would count as stale.
    const bool text_stale = box(n).shown_revision != box(n).text_revision;
    box(n).shown_revision = box(n).text_revision;
    if (auto* view = dynamic_cast<TextViewWidget*>(w)) {
        if (text_stale) {
            view->set_text(n.text);
            // The viewer's set_text drops its highlights, so the marks go over after the text,
            // whose offsets they use.
            box(n).marks_shown = false;
        }
        if (!box(n).marks_shown) {
            // Sent once for each change: set_highlights scrolls to the current mark, and repeating
            // it at every sync would pull the view back after the user has scrolled away.
            box(n).marks_shown = true;
            std::vector<std::pair<qsizetype, qsizetype>> ranges;
            ranges.reserve(box(n).marks.size());
            for (const TextRange& r : box(n).marks)
                ranges.emplace_back(static_cast<qsizetype>(r.begin), static_cast<qsizetype>(r.end));
            view->set_highlights(std::move(ranges), box(n).current_mark);
        }
        view->set_placeholder(qs(box(n).placeholder));
        view->setHorizontalScrollBarPolicy(scroll_policy(box(n).hscroll));
        view->setVerticalScrollBarPolicy(scroll_policy(box(n).vscroll));
    } else if (auto* line = dynamic_cast<QLineEdit*>(w)) {
        // Without the blocker, setText would emit textChanged, and an AutoSuggestBox would take it
        // as a new text and bump its revision.
        const QSignalBlocker block(line);
        const QString text = qs(n.text);
        line->setMaxLength(typing_limit(n, text.size())); // before the text, which it would cut
        // setText moves the cursor to the end and clears the undo history, so an equal text is
        // left alone.
        if (text_stale && line->text() != text) line->setText(text);
        line->setPlaceholderText(qs(box(n).placeholder));
        line->setReadOnly(box(n).read_only);
        if (n.padding_set)
            line->setTextMargins(static_cast<int>(n.padding.left), 0, static_cast<int>(n.padding.right), 0);
        if (n.kind == Kind::AutoSuggestBox && line->completer()) {
            auto* model = static_cast<QStringListModel*>(line->completer()->model());
            QStringList items;
            for (const auto& item : box(n).items_source)
                items << qs(item);
            // Setting the list resets the model and with it the popup's current row, so an equal
            // list is left as it is.
            if (model->stringList() != items) model->setStringList(items);
            // An empty list counts as closed even when suggestion_open is set. The popup is placed
            // against the line, so it opens when the line is visible.
            if (items.isEmpty() || !box(n).suggestion_open) {
                if (line->completer()->popup()->isVisible()) line->completer()->popup()->hide();
            } else if (line->isVisible()) {
                line->completer()->complete();
            }
        }
    } else if (auto* plain = dynamic_cast<QPlainTextEdit*>(w)) {
        const QSignalBlocker block(plain);
        // An equal text keeps its cursor and undo history. The blocker matters for a text with
        // "\r\n": the widget gives it back with "\n", which would otherwise reach the node as an
        // edit.
        if (text_stale && plain->toPlainText() != qs(n.text)) plain->setPlainText(qs(n.text));
        plain->setPlaceholderText(qs(box(n).placeholder));
        plain->setReadOnly(box(n).read_only);
        plain->setLineWrapMode(box(n).wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        plain->setHorizontalScrollBarPolicy(scroll_policy(box(n).hscroll));
        plain->setVerticalScrollBarPolicy(scroll_policy(box(n).vscroll));
    }
}

// Sets the text from code; true when it changed.
bool set_text(Node& n, std::string_view text) {
    // False tells the caller to raise no event, so a TextChanged handler that sets the same text
    // again does not loop.
    if (n.text == text) return false;
    n.text = std::string(text);
    // Moves ahead of shown_revision on purpose: the difference makes sync_text_box write the text
    // to the widget.
    ++box(n).text_revision;
    // The marks are offsets into the old text and could lie past the end of the new one.
    box(n).marks.clear();
    box(n).current_mark = -1;
    sync(n);
    return true;
}

std::unique_ptr<ElementState> make_state() {
    return std::make_unique<TextBoxState>();
}

} // namespace

// constinit has the table ready before dynamic initialization, so other static initializers may
// use it in whatever order they run.
constinit const ElementType TEXT_BOX_TYPE{.name = "TextBox",
                                          .kind = Kind::TextBox,
                                          .base = Kind::Control,
                                          .abstract = false,
                                          .properties = TEXT_BOX_PROPERTIES,
                                          .make_state = make_state,
                                          .create = create_text_box,
                                          .sync = sync_text_box,
                                          .valign_of = [](const Node& n) {
                                              // A multi-line box fills the height it is given,
                                              // while a one-line box stays at the top with its own
                                              // height.
                                              return state_of<TextBoxState>(n).accepts_return
                                                         ? VerticalAlignment::Stretch
                                                         : VerticalAlignment::Top;
                                          }};
constinit const ElementType PASSWORD_BOX_TYPE{.name = "PasswordBox",
                                              .kind = Kind::PasswordBox,
                                              .base = Kind::Control,
                                              .abstract = false,
                                              .properties = PASSWORD_BOX_PROPERTIES,
                                              .make_state = make_state,
                                              .create = create_text_box,
                                              .sync = sync_text_box,
                                              .valign = VerticalAlignment::Top};
constinit const ElementType AUTO_SUGGEST_BOX_TYPE{.name = "AutoSuggestBox",
                                                  .kind = Kind::AutoSuggestBox,
                                                  .base = Kind::Control,
                                                  .abstract = false,
                                                  .properties = AUTO_SUGGEST_BOX_PROPERTIES,
                                                  .make_state = make_state,
                                                  .create = create_text_box,
                                                  .sync = sync_text_box,
                                                  .valign = VerticalAlignment::Top};

} // namespace detail

LARKSPAN_ACCEPTS(TextBox)
LARKSPAN_ACCEPTS(PasswordBox)
LARKSPAN_ACCEPTS(AutoSuggestBox)

using detail::get_field;
using detail::set_field;
using detail::TextBoxState;

std::string TextBox::Text() const {
    return get_field<&Node::text>(node_);
}
void TextBox::SetText(std::string_view text) const {
    // A null node or an equal text ends here without an event. Otherwise the event follows once
    // the node holds the new text.
    if (!node_ || !detail::set_text(*node_, text)) return;
    TextChangedEventArgs args;
    raise(*node_, Event::TextChanged, &args);
}
std::string TextBox::PlaceholderText() const {
    return get_field<&TextBoxState::placeholder>(node_);
}
void TextBox::SetPlaceholderText(std::string_view text) const {
    set_field<&TextBoxState::placeholder>(node_, std::string(text));
}
bool TextBox::IsReadOnly() const {
    return get_field<&TextBoxState::read_only>(node_);
}
// On a multi-line box that does not wrap, this makes the next sync swap the editor for the viewer
// or back.
void TextBox::SetIsReadOnly(bool read_only) const {
    set_field<&TextBoxState::read_only>(node_, read_only);
}
void TextBox::SelectAll() const {
    // Before the box has a widget there is nothing to select, and the request is not remembered.
    // At most one of the casts below succeeds.
    if (!node_ || !node_->widget) return;
    if (auto* line = dynamic_cast<QLineEdit*>(node_->widget.data())) line->selectAll();
    if (auto* plain = dynamic_cast<QPlainTextEdit*>(node_->widget.data())) plain->selectAll();
    if (auto* view = dynamic_cast<detail::TextViewWidget*>(node_->widget.data())) view->select_all();
}
std::string TextBox::SelectedText() const {
    if (!node_ || !node_->widget) return {};
    if (auto* line = dynamic_cast<QLineEdit*>(node_->widget.data())) return detail::us(line->selectedText());
    // QTextCursor puts U+2029 between paragraphs; callers get line feeds instead.
    if (auto* plain = dynamic_cast<QPlainTextEdit*>(node_->widget.data()))
        return detail::us(plain->textCursor().selectedText().replace(QChar(0x2029), QChar('\n')));
    if (auto* view = dynamic_cast<detail::TextViewWidget*>(node_->widget.data()))
        return detail::us(view->selected_text());
    return {};
}
void TextBox::SetHighlights(std::vector<TextRange> ranges, std::int32_t current) const {
    // The ranges are UTF-16 offsets in ascending order, as the viewer searches them by halving.
    // Boxes that do not use the viewer store them without drawing them.
    if (!node_) return;
    auto& state = detail::state_of<TextBoxState>(*node_);
    state.marks = std::move(ranges);
    state.current_mark = current;
    state.marks_shown = false;
    sync(*node_);
}
std::size_t TextBox::HighlightCount() const {
    // Counts the marks held by the node, so it is 0 after a new text.
    return node_ ? detail::state_of<TextBoxState>(*node_).marks.size() : 0;
}
void TextBox::SetHoverToolTip(std::function<std::string(std::size_t position)> tip) const {
    set_field<&TextBoxState::hover_tip>(node_, std::move(tip));
}
EventToken TextBox::TextChanged(std::function<void(const Object&, TextChangedEventArgs&)> handler) const {
    return on<TextChangedEventArgs, Object>(node_, Event::TextChanged, std::move(handler));
}

std::string PasswordBox::Password() const {
    return get_field<&Node::text>(node_);
}
void PasswordBox::SetPassword(std::string_view password) const {
    // Raises no event, unlike TextBox::SetText.
    if (node_) detail::set_text(*node_, password);
}

std::string AutoSuggestBox::Text() const {
    return get_field<&Node::text>(node_);
}
void AutoSuggestBox::SetText(std::string_view text) const {
    if (!node_ || !detail::set_text(*node_, text)) return;
    // The reason lets a handler tell this change from typing, for example to look up no
    // suggestions for it.
    AutoSuggestBoxTextChangedEventArgs args(AutoSuggestionBoxTextChangeReason::ProgrammaticChange);
    raise(*node_, Event::TextChanged, &args);
}
std::string AutoSuggestBox::PlaceholderText() const {
    return get_field<&TextBoxState::placeholder>(node_);
}
void AutoSuggestBox::SetPlaceholderText(std::string_view text) const {
    set_field<&TextBoxState::placeholder>(node_, std::string(text));
}
// An empty list closes the popup. A list set while the box is hidden is stored but does not open.
void AutoSuggestBox::SetItemsSource(std::vector<std::string> items) const {
    if (!node_) return;
    auto& s = detail::state_of<TextBoxState>(*node_);
    s.items_source = std::move(items);
    // The list opens for suggestions while the box is shown (they follow the user's typing).
    s.suggestion_open = !s.items_source.empty() && node_->widget && node_->widget->isVisible();
    sync(*node_);
}
std::vector<std::string> AutoSuggestBox::ItemsSource() const {
    return get_field<&TextBoxState::items_source>(node_);
}
bool AutoSuggestBox::IsSuggestionListOpen() const {
    return get_field<&TextBoxState::suggestion_open>(node_);
}
EventToken AutoSuggestBox::TextChanged(
    std::function<void(const AutoSuggestBox&, AutoSuggestBoxTextChangedEventArgs&)> handler) const {
    return on<AutoSuggestBoxTextChangedEventArgs, AutoSuggestBox>(node_, Event::TextChanged,
                                                                  std::move(handler));
}

} // namespace larkspan::platform
