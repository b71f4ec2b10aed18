#pragma once
// The element handles of the user-interface layer. Every handle is a cheap, reference-counted
// reference to one element of a loaded tree; a default-constructed handle is null. The tree is
// our own (type, properties, children, name scope, handlers); widgets realize it when shown, and
// user input flows back into the element's properties, so getters never depend on a widget.
//
// Getters and setters do not fail. Texts are UTF-8. Event registration returns an ignorable token.
// Note: every member is const (a handle is a reference; a const handle still changes its element),
// so handlers may take their sender as `const T&` and still call setters on it.
#include "platform/failure.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan::platform {

namespace detail {
struct Node;
using NodePtr = std::shared_ptr<Node>;
// Type test used by `as<T>()`; one function per handle class, in the layer.
enum class Kind : std::uint8_t;
} // namespace detail

enum class Visibility : std::uint8_t { Visible, Collapsed };
enum class HorizontalAlignment : std::uint8_t { Left, Center, Right, Stretch };
enum class VerticalAlignment : std::uint8_t { Top, Center, Bottom, Stretch };
enum class Orientation : std::uint8_t { Vertical, Horizontal };
enum class FocusState : std::uint8_t { Unfocused, Pointer, Keyboard, Programmatic };
enum class AutoSuggestionBoxTextChangeReason : std::uint8_t {
    UserInput,
    ProgrammaticChange,
    SuggestionChosen
};
enum class ContentDialogResult : std::uint8_t { None, Primary, Secondary };

enum class VirtualKey : std::int32_t {
    None = 0,
    Back = 8,
    Tab = 9,
    Enter = 13,
    Shift = 16,
    Control = 17,
    Menu = 18,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    Number0 = 48,
    Number1,
    Number2,
    Number3,
    Number4,
    Number5,
    Number6,
    Number7,
    Number8,
    Number9,
    A = 65,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F1 = 112,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// Bit flags, as the platform has them.
enum class VirtualKeyModifiers : std::uint32_t { None = 0, Control = 1, Menu = 2, Shift = 4, Windows = 8 };

// A span of a text in UTF-16 code units, end exclusive.
struct TextRange {
    std::size_t begin = 0, end = 0;
    bool operator==(const TextRange&) const = default;
};

struct SizeInt32 {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool operator==(const SizeInt32&) const = default;
};

// A window's rectangle in logical pixels of the desktop: its top-left corner and its size.
struct RectInt32 {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool operator==(const RectInt32&) const = default;
};

struct EventToken {
    std::int64_t value = 0;
};

// ---------------------------------------------------------------------------------------------
// Event arguments.

class RoutedEventArgs {};

class KeyRoutedEventArgs {
  public:
    explicit KeyRoutedEventArgs(VirtualKey key) : key_(key) {}
    VirtualKey Key() const { return key_; }
    bool Handled() const { return handled_; }
    void SetHandled(bool handled) { handled_ = handled; }

  private:
    VirtualKey key_;
    bool handled_ = false;
};

class DoubleTappedRoutedEventArgs {
  public:
    bool Handled() const { return handled_; }
    void SetHandled(bool handled) { handled_ = handled; }

  private:
    bool handled_ = false;
};

class KeyboardAcceleratorInvokedEventArgs {
  public:
    bool Handled() const { return handled_; }
    void SetHandled(bool handled) { handled_ = handled; }

  private:
    bool handled_ = false;
};

class SelectionChangedEventArgs {};
class TextChangedEventArgs {};
class SelectorBarSelectionChangedEventArgs {};
class WindowEventArgs {};
class ContentDialogOpenedEventArgs {};

class AutoSuggestBoxTextChangedEventArgs {
  public:
    explicit AutoSuggestBoxTextChangedEventArgs(AutoSuggestionBoxTextChangeReason reason) : reason_(reason) {}
    AutoSuggestionBoxTextChangeReason Reason() const { return reason_; }

  private:
    AutoSuggestionBoxTextChangeReason reason_;
};

class ContentDialogButtonClickEventArgs {
  public:
    bool Cancel() const { return cancel_; }
    void SetCancel(bool cancel) { cancel_ = cancel; }

  private:
    bool cancel_ = false;
};

class ContentDialogClosedEventArgs {
  public:
    explicit ContentDialogClosedEventArgs(ContentDialogResult result) : result_(result) {}
    ContentDialogResult Result() const { return result_; }

  private:
    ContentDialogResult result_;
};

class TabViewItem;
class TabViewTabCloseRequestedEventArgs; // defined after TabViewItem

// ---------------------------------------------------------------------------------------------
// Handles.

class Object;
class UIElement;
class XamlRoot;
class MenuFlyout;
class KeyboardAccelerator;

// Identity: true when both handles refer to the same element (false when either is null).
[[nodiscard]] bool same_object(const Object& a, const Object& b);

#define LARKSPAN_HANDLE(Type, Base)                                                                          \
  public:                                                                                                    \
    Type() = default;                                                                                        \
    explicit Type(detail::NodePtr node) : Base(std::move(node)) {}                                           \
    static bool accepts(detail::Kind kind);

class Object {
  public:
    Object() = default;
    explicit Object(detail::NodePtr node) : node_(std::move(node)) {}
    static bool accepts(detail::Kind) { return true; }

    explicit operator bool() const { return node_ != nullptr; }

    // Typed access; fails with E_NOINTERFACE when the element is of another type (or null).
    template <class T> [[nodiscard]] Result<T> as() const {
        if (!node_ || !T::accepts(kind_of(node_))) return std::unexpected(no_interface());
        return T(node_);
    }
    template <class T> bool is() const { return node_ && T::accepts(kind_of(node_)); }

    // For the layer itself.
    const detail::NodePtr& node() const { return node_; }

  protected:
    static detail::Kind kind_of(const detail::NodePtr& node);
    static Failure no_interface();
    detail::NodePtr node_;
};

// A boxed text: an x:String item or a plain string content.
class PropertyValue : public Object {
    LARKSPAN_HANDLE(PropertyValue, Object)
    static PropertyValue create(std::string_view text);
    std::string GetString() const;
};

// A typed, live view of one child list of an element.
template <class T> class Collection;

namespace detail {
enum class Slot : std::uint8_t { Children, Items, TabItems, Accelerators };
std::uint32_t collection_size(const NodePtr& owner, Slot slot);
NodePtr collection_get(const NodePtr& owner, Slot slot, std::uint32_t index);
void collection_insert(const NodePtr& owner, Slot slot, std::uint32_t index, const NodePtr& item);
void collection_remove(const NodePtr& owner, Slot slot, std::uint32_t index);
void collection_clear(const NodePtr& owner, Slot slot);
bool collection_index_of(const NodePtr& owner, Slot slot, const NodePtr& item, std::uint32_t& index);
} // namespace detail

template <class T> class Collection {
  public:
    Collection() = default;
    Collection(detail::NodePtr owner, detail::Slot slot) : owner_(std::move(owner)), slot_(slot) {}

    std::uint32_t Size() const { return detail::collection_size(owner_, slot_); }
    // Null when the index is out of range.
    T GetAt(std::uint32_t index) const { return T(detail::collection_get(owner_, slot_, index)); }
    // Out-of-range inserts append; out-of-range removals do nothing. Null items are ignored.
    void Append(const T& item) const { detail::collection_insert(owner_, slot_, Size(), item.node()); }
    void InsertAt(std::uint32_t index, const T& item) const {
        detail::collection_insert(owner_, slot_, index, item.node());
    }
    void RemoveAt(std::uint32_t index) const { detail::collection_remove(owner_, slot_, index); }
    void Clear() const { detail::collection_clear(owner_, slot_); }
    bool IndexOf(const Object& item, std::uint32_t& index) const {
        return detail::collection_index_of(owner_, slot_, item.node(), index);
    }

  private:
    detail::NodePtr owner_;
    detail::Slot slot_ = detail::Slot::Children;
};

class UIElement : public Object {
    LARKSPAN_HANDLE(UIElement, Object)
    larkspan::platform::Visibility Visibility() const;
    void SetVisibility(larkspan::platform::Visibility visibility) const;
    // The root of the window (or dialog host) this element is shown in; null when in none.
    larkspan::platform::XamlRoot XamlRoot() const;
    EventToken KeyDown(std::function<void(const Object& sender, KeyRoutedEventArgs& args)> handler) const;
    EventToken
    DoubleTapped(std::function<void(const Object& sender, DoubleTappedRoutedEventArgs& args)> handler) const;
    // Keys that act while the element is shown in the active window; an accelerator nobody
    // handles clicks a button.
    Collection<KeyboardAccelerator> KeyboardAccelerators() const;
};

using UIElementCollection = Collection<UIElement>;
using ItemCollection = Collection<Object>;

class FrameworkElement : public UIElement {
    LARKSPAN_HANDLE(FrameworkElement, UIElement)
    // Null when the fragment this element belongs to names no such element.
    Object FindName(std::string_view name) const;
    std::string Name() const;
    double Width() const; // NaN when automatic
    double Height() const;
    larkspan::platform::HorizontalAlignment HorizontalAlignment() const;
    larkspan::platform::VerticalAlignment VerticalAlignment() const;
    // The context menu opened by a right click on the element.
    larkspan::platform::MenuFlyout ContextFlyout() const;
    void SetContextFlyout(const larkspan::platform::MenuFlyout& flyout) const;
    // ToolTipService.ToolTip; an empty text shows none.
    std::string ToolTip() const;
    void SetToolTip(std::string_view text) const;
};

class Control : public FrameworkElement {
    LARKSPAN_HANDLE(Control, FrameworkElement)
    bool IsEnabled() const;
    void SetIsEnabled(bool enabled) const;
    // True when the element took the focus (it must be shown and enabled).
    bool Focus(larkspan::platform::FocusState state) const;
    // Unfocused, or Keyboard while the control has the focus.
    larkspan::platform::FocusState FocusState() const;
    void SetHorizontalContentAlignment(larkspan::platform::HorizontalAlignment alignment) const;
    void SetVerticalContentAlignment(larkspan::platform::VerticalAlignment alignment) const;
};

class Panel : public FrameworkElement {
    LARKSPAN_HANDLE(Panel, FrameworkElement)
    UIElementCollection Children() const;
};

class Grid : public Panel {
    LARKSPAN_HANDLE(Grid, Panel)
};

class StackPanel : public Panel {
    LARKSPAN_HANDLE(StackPanel, Panel)
};

class Border : public FrameworkElement {
    LARKSPAN_HANDLE(Border, FrameworkElement)
    UIElement Child() const;
};

class ScrollViewer : public Control {
    LARKSPAN_HANDLE(ScrollViewer, Control)
    Object Content() const;
    void SetContent(const Object& content) const;
};

class TextBlock : public FrameworkElement {
    LARKSPAN_HANDLE(TextBlock, FrameworkElement)
    std::string Text() const;
    void SetText(std::string_view text) const;
};

class FontIcon : public FrameworkElement {
    LARKSPAN_HANDLE(FontIcon, FrameworkElement)
    std::string Glyph() const;
};

class TextBox : public Control {
    LARKSPAN_HANDLE(TextBox, Control)
    std::string Text() const;
    void SetText(std::string_view text) const;
    std::string PlaceholderText() const;
    void SetPlaceholderText(std::string_view text) const;
    bool IsReadOnly() const;
    void SetIsReadOnly(bool read_only) const;
    void SelectAll() const;
    // The selected text (empty when nothing is selected).
    std::string SelectedText() const;
    // Marks in a read-only multi-line box (find matches): in order, not overlapping; `current` (an
    // index, or -1) is drawn distinct and scrolled into view. Setting a new Text drops them.
    void SetHighlights(std::vector<TextRange> ranges, std::int32_t current) const;
    std::size_t HighlightCount() const;
    // One-line boxes: when a tooltip is due, `tip` gets the position (UTF-16 code units) of the
    // character boundary nearest the mouse; a non-empty answer shows instead of the ToolTip.
    void SetHoverToolTip(std::function<std::string(std::size_t position)> tip) const;
    EventToken
    TextChanged(std::function<void(const Object& sender, TextChangedEventArgs& args)> handler) const;
};

class PasswordBox : public Control {
    LARKSPAN_HANDLE(PasswordBox, Control)
    std::string Password() const;
    void SetPassword(std::string_view password) const;
};

class AutoSuggestBox : public Control {
    LARKSPAN_HANDLE(AutoSuggestBox, Control)
    std::string Text() const;
    void SetText(std::string_view text) const;
    std::string PlaceholderText() const;
    void SetPlaceholderText(std::string_view text) const;
    // The suggestions; a non-empty list opens the suggestion list while the box has focus, an
    // empty one closes it.
    void SetItemsSource(std::vector<std::string> items) const;
    std::vector<std::string> ItemsSource() const;
    bool IsSuggestionListOpen() const;
    EventToken TextChanged(
        std::function<void(const AutoSuggestBox& sender, AutoSuggestBoxTextChangedEventArgs& args)> handler)
        const;
};

class ComboBoxItem : public Control {
    LARKSPAN_HANDLE(ComboBoxItem, Control)
    Object Content() const;
    void SetContent(const Object& content) const;
};

class ComboBox : public Control {
    LARKSPAN_HANDLE(ComboBox, Control)
    // Items are PropertyValue texts (x:String) or ComboBoxItems.
    ItemCollection Items() const;
    std::int32_t SelectedIndex() const; // -1 when none
    void SetSelectedIndex(std::int32_t index) const;
    // The editable box's text (for a non-editable box: the selected item's text).
    std::string Text() const;
    void SetText(std::string_view text) const;
    bool IsEditable() const;
    EventToken SelectionChanged(
        std::function<void(const Object& sender, SelectionChangedEventArgs& args)> handler) const;
};

class ButtonBase : public Control {
    LARKSPAN_HANDLE(ButtonBase, Control)
    Object Content() const;
    // A PropertyValue shows as text; an element shows as itself.
    void SetContent(const Object& content) const;
    EventToken Click(std::function<void(const Object& sender, RoutedEventArgs& args)> handler) const;
};

class Button : public ButtonBase {
    LARKSPAN_HANDLE(Button, ButtonBase)
};

class HyperlinkButton : public Button {
    LARKSPAN_HANDLE(HyperlinkButton, Button)
};

class ToggleButton : public ButtonBase {
    LARKSPAN_HANDLE(ToggleButton, ButtonBase)
    bool IsChecked() const;
    void SetIsChecked(bool checked) const;
};

class CheckBox : public ToggleButton {
    LARKSPAN_HANDLE(CheckBox, ToggleButton)
};

// Radio buttons are grouped by their parent panel.
class RadioButton : public ToggleButton {
    LARKSPAN_HANDLE(RadioButton, ToggleButton)
};

class SelectorBarItem : public FrameworkElement {
    LARKSPAN_HANDLE(SelectorBarItem, FrameworkElement)
    std::string Text() const;
    void SetText(std::string_view text) const;
    bool IsSelected() const;
    // Selecting an item deselects its siblings and raises the bar's SelectionChanged.
    void SetIsSelected(bool selected) const;
};

class SelectorBar : public Control {
    LARKSPAN_HANDLE(SelectorBar, Control)
    Collection<SelectorBarItem> Items() const;
    SelectorBarItem SelectedItem() const; // null when none
    void SetSelectedItem(const SelectorBarItem& item) const;
    EventToken SelectionChanged(
        std::function<void(const SelectorBar& sender, SelectorBarSelectionChangedEventArgs& args)> handler)
        const;
};

class ListView : public Control {
    LARKSPAN_HANDLE(ListView, Control)
    // The rows; only those in view are realized as widgets.
    UIElementCollection Items() const;
    // Rows made as they are needed instead of items: `count` rows, row i made by `make(i)` when it
    // first comes into view or is asked for (a null element leaves its place empty). Rows all have
    // the height of row 0. Replaces the items and clears the selection; the items returns to plain
    // ones when they are changed through Items().
    void SetRowSource(std::uint32_t count, std::function<UIElement(std::uint32_t index)> make) const;
    std::int32_t SelectedIndex() const; // -1 when none
    void SetSelectedIndex(std::int32_t index) const;
    UIElement SelectedItem() const;
    EventToken SelectionChanged(
        std::function<void(const Object& sender, SelectionChangedEventArgs& args)> handler) const;
};

class ProgressRing : public Control {
    LARKSPAN_HANDLE(ProgressRing, Control)
    bool IsActive() const;
    void SetIsActive(bool active) const;
};

class DecodedPicture;

// A picture from bytes, scaled down to fit its box (never up), centred.
class Image : public FrameworkElement {
    LARKSPAN_HANDLE(Image, FrameworkElement)
    // Decodes PNG, JPEG, GIF, WebP, BMP or SVG, known by the bytes themselves; false, with nothing
    // shown, when they do not decode.
    bool SetSource(std::string_view bytes) const;
    // The same with a picture decoded beforehand (see picture.hpp); false when it is not valid.
    bool SetPicture(const DecodedPicture& picture) const;
    void ClearSource() const;
    SizeInt32 PixelSize() const; // {0, 0} without a picture
};

class KeyboardAccelerator : public Object {
    LARKSPAN_HANDLE(KeyboardAccelerator, Object)
    VirtualKey Key() const;
    VirtualKeyModifiers Modifiers() const;
    EventToken
    Invoked(std::function<void(const KeyboardAccelerator& sender, KeyboardAcceleratorInvokedEventArgs& args)>
                handler) const;
};

class MenuFlyoutItemBase : public Control {
    LARKSPAN_HANDLE(MenuFlyoutItemBase, Control)
};

class MenuFlyoutItem : public MenuFlyoutItemBase {
    LARKSPAN_HANDLE(MenuFlyoutItem, MenuFlyoutItemBase)
    std::string Text() const;
    void SetText(std::string_view text) const;
    // Shown beside the text in place of the accelerators' keys, for a key that acts elsewhere.
    std::string KeyboardAcceleratorTextOverride() const;
    void SetKeyboardAcceleratorTextOverride(std::string_view text) const;
    Collection<KeyboardAccelerator> KeyboardAccelerators() const;
    EventToken Click(std::function<void(const Object& sender, RoutedEventArgs& args)> handler) const;
};

class MenuFlyoutSeparator : public MenuFlyoutItemBase {
    LARKSPAN_HANDLE(MenuFlyoutSeparator, MenuFlyoutItemBase)
};

class MenuFlyout : public Object {
    LARKSPAN_HANDLE(MenuFlyout, Object)
    Collection<MenuFlyoutItemBase> Items() const;
    // Raised before the menu shows (the handler may still change the items).
    EventToken Opening(std::function<void(const Object& sender, const Object& args)> handler) const;
    // Opens the menu at the element (at its centre); used by right clicks.
    void ShowAt(const FrameworkElement& placement) const;
    void Hide() const;
    bool IsOpen() const;
};

class MenuBarItem : public FrameworkElement {
    LARKSPAN_HANDLE(MenuBarItem, FrameworkElement)
    std::string Title() const;
    Collection<MenuFlyoutItemBase> Items() const;
};

class MenuBar : public Control {
    LARKSPAN_HANDLE(MenuBar, Control)
    Collection<MenuBarItem> Items() const;
};

class TabViewItem : public Control {
    LARKSPAN_HANDLE(TabViewItem, Control)
    static TabViewItem create();
    Object Header() const;
    void SetHeader(const Object& header) const;
    Object Content() const;
    void SetContent(const Object& content) const;
};

class TabViewTabCloseRequestedEventArgs {
  public:
    explicit TabViewTabCloseRequestedEventArgs(larkspan::platform::TabViewItem tab) : tab_(std::move(tab)) {}
    larkspan::platform::TabViewItem Tab() const { return tab_; }
    Object Item() const { return tab_; }

  private:
    larkspan::platform::TabViewItem tab_;
};

class TabView : public Control {
    LARKSPAN_HANDLE(TabView, Control)
    // The TabViewItems in visual order. Inserting, removing and selecting raise SelectionChanged
    // synchronously; removing the selected item selects its neighbour (the next, else the previous).
    // A double click on a tab raises its item's DoubleTapped (its close button keeps its clicks);
    // one on the strip beside the tabs and buttons raises the tab view's own. Two clicks between
    // which the tabs moved (the first added, closed or scrolled in a tab) are no double click.
    ItemCollection TabItems() const;
    Object SelectedItem() const;
    void SetSelectedItem(const Object& item) const;
    std::int32_t SelectedIndex() const;
    void SetSelectedIndex(std::int32_t index) const;
    EventToken SelectionChanged(
        std::function<void(const Object& sender, SelectionChangedEventArgs& args)> handler) const;
    EventToken
    AddTabButtonClick(std::function<void(const TabView& sender, const Object& args)> handler) const;
    EventToken TabCloseRequested(
        std::function<void(const TabView& sender, TabViewTabCloseRequestedEventArgs& args)> handler) const;
};

// The content root of one window.
class XamlRoot : public Object {
    LARKSPAN_HANDLE(XamlRoot, Object)
    SizeInt32 Size() const;
};

class ContentDialog : public Control {
    LARKSPAN_HANDLE(ContentDialog, Control)
    std::string Title() const;
    void SetTitle(std::string_view title) const;
    std::string PrimaryButtonText() const;
    std::string CloseButtonText() const;
    Object Content() const;
    void SetContent(const Object& content) const;
    void SetXamlRoot(const larkspan::platform::XamlRoot& root) const;
    larkspan::platform::XamlRoot XamlRoot() const;
    // Shows the dialog over its window's content and returns at once. Fails without a XamlRoot
    // (or when its window is gone), and when a dialog is already open in that window.
    [[nodiscard]] Result<void> ShowAsync() const;
    void Hide() const;
    bool IsOpen() const;
    EventToken Opened(
        std::function<void(const ContentDialog& sender, ContentDialogOpenedEventArgs& args)> handler) const;
    EventToken PrimaryButtonClick(
        std::function<void(const ContentDialog& sender, ContentDialogButtonClickEventArgs& args)> handler)
        const;
    EventToken CloseButtonClick(
        std::function<void(const ContentDialog& sender, ContentDialogButtonClickEventArgs& args)> handler)
        const;
    EventToken Closed(
        std::function<void(const ContentDialog& sender, ContentDialogClosedEventArgs& args)> handler) const;
};

class Window : public Object {
    LARKSPAN_HANDLE(Window, Object)
    static Window create();
    std::string Title() const;
    void SetTitle(std::string_view title) const;
    UIElement Content() const;
    void SetContent(const UIElement& content) const;
    larkspan::platform::XamlRoot XamlRoot() const;
    // The application icon in all its sizes.
    void SetAppIcon() const;
    // A subtle window background; the platform has no real backdrop material.
    void SetMicaBackdrop() const;
    void Resize(std::int32_t width, std::int32_t height) const;
    SizeInt32 Size() const;
    // The window's rectangle when neither maximized nor minimized (its content, without the frame).
    RectInt32 Bounds() const;
    // Places the window, clamped to the screens present: on the screen the rectangle lies on (the
    // primary one when it lies on none), moved and shrunk into that screen's available area.
    void SetBounds(const RectInt32& bounds) const;
    bool IsMaximized() const;
    // Before the window is shown, the state it is shown in; Bounds stays the rectangle it returns to.
    void SetMaximized(bool maximized) const;
    // Whether enough of the rectangle to grab it (64 x 32) lies in a present screen's available area.
    static bool LiesOnScreen(const RectInt32& bounds);
    // Shows the window and brings it to the front.
    void Activate() const;
    void Close() const;
    bool IsVisible() const;
    EventToken Closed(std::function<void(const Object& sender, WindowEventArgs& args)> handler) const;
};

#undef LARKSPAN_HANDLE

// Parses markup into a new element tree; the root's fragment is its name scope.
// A failure carries XAML_PARSE_CODE and a message with the line and column.
class FocusManager {
  public:
    // The first shown, enabled control inside `scope` that takes the focus from the keyboard, in
    // the order of the element tree; null when there is none.
    static Control FindFirstFocusableElement(const UIElement& scope);
};

class XamlReader {
  public:
    [[nodiscard]] static Result<Object> Load(std::string_view xaml);
};

} // namespace larkspan::platform
