// Menus are the toolkit's: a menu bar of menus, flyouts as popup menus, items as actions with
// their accelerators as shortcuts of the window.
#include "platform/qt/menus.hpp"

#include "platform/qt/framework.hpp"
#include "platform/qt/keys.hpp"
#include "platform/qt/realize.hpp"
#include "platform/qt/text_block.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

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

// The title lives here rather than in the node's own text. build_menu_bar reads it while it makes
// the menus, so it has to be set before the bar is built to show up.
struct MenuBarItemState : ElementState {
    std::string title;
};

// The shortcut text shown beside an item whose key is the window's own rather than the item's.
struct MenuItemState : ElementState {
    std::string accelerator_text;
};

// The toolkit shows what follows a tab in an item's text in the shortcut column.
QString item_text(const Node& item, const QString& label) {
    // Only nodes of kind MenuFlyoutItem are created with a MenuItemState, so callers must check
    // the kind before they come here. The label should already have its mnemonic, so that the
    // mnemonic search never picks a letter out of the shortcut text.
    const std::string& shortcut = state_of<MenuItemState>(item).accelerator_text;
    return shortcut.empty() ? label : label + QLatin1Char('\t') + qs(shortcut);
}

// Modifiers are kept as a bit mask: 1 Control, 2 Alt, 4 Shift, 8 the Windows key. The MODIFIER
// table writes these bits and sequence_of reads them, so the two must change together.
struct AcceleratorState : ElementState {
    VirtualKey key = VirtualKey::None;
    std::uint32_t modifiers = 0;
};

// Turns an accelerator's key and mask into the toolkit's form by setting one toolkit flag for each
// mask bit. A mask of 5, for instance, is 1 + 4 and gives Ctrl and Shift with the key.
QKeySequence sequence_of(const Node& accel) {
    const int key = qt_key_of(state_of<AcceleratorState>(accel).key);
    // A key with no toolkit equivalent gives an empty sequence, even if modifiers are set. Callers
    // test for that and bind nothing, which avoids a shortcut made of modifiers alone.
    if (!key) return {};
    int mods = 0;
    if (state_of<AcceleratorState>(accel).modifiers & 1) mods |= Qt::CTRL;
    if (state_of<AcceleratorState>(accel).modifiers & 2) mods |= Qt::ALT;
    if (state_of<AcceleratorState>(accel).modifiers & 4) mods |= Qt::SHIFT;
    if (state_of<AcceleratorState>(accel).modifiers & 8) mods |= Qt::META;
    return QKeySequence(mods | key);
}

QKeySequence shortcut_of(const Node& item) {
    // A menu action gets a single shortcut: the first accelerator in order whose key can be
    // expressed. Accelerators without a usable key are passed over rather than ending the search.
    for (const auto& accel : item.accelerators)
        if (QKeySequence keys = sequence_of(*accel); !keys.isEmpty()) return keys;
    return {};
}

// Menu titles and items answer Alt and a letter: the first letter of the text not yet taken in
// the same menu, as desktop menus assign them when the program gives none.
QString with_mnemonic(const QString& text, QString& taken) {
    QString escaped = text;
    // The toolkit reads a single ampersand as the mnemonic mark, so ampersands in the text are
    // doubled first. Doing this after the mark was inserted would double the mark as well.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        // Letters are compared and stored in lower case, so "S" and "s" count as the same
        // mnemonic.
        const QChar c = escaped[i].toLower();
        if (!c.isLetterOrNumber() || taken.contains(c)) continue;
        taken.append(c);
        escaped.insert(i, QLatin1Char('&'));
        return escaped;
    }
    return escaped;
}

// Refills a menu from the owner's children, starting from nothing each time, so mnemonics are
// handed out afresh. It serves both the menus of the bar and flyouts, and leaves each item's node
// pointing to its new action so that later property changes can reach it.
void build_menu(QMenu* menu, Node& owner) {
    menu->clear();
    QString taken;
    for (auto& child : owner.children) {
        // A separator has no text, state or click, and its node gets no action, so it is dealt
        // with before any of the item steps.
        if (child->kind == Kind::MenuFlyoutSeparator) {
            menu->addSeparator();
            continue;
        }
        auto* action = new QAction(menu);
        // The kind decides whether MenuItemState may be read; other kinds have no such state and
        // show just their text. The mnemonic is chosen first and the shortcut column appended
        // after it.
        action->setText(child->kind == Kind::MenuFlyoutItem ? item_text(*child, with_mnemonic(qs(child->text), taken))
                                                             : with_mnemonic(qs(child->text), taken));
        if (child->icon && !state_of<IconState>(*child->icon).glyph.empty())
            action->setIcon(glyph_icon(state_of<IconState>(*child->icon).glyph));
        const QKeySequence keys = shortcut_of(*child);
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        action->setEnabled(child->enabled);
        if (!child->name.empty()) action->setObjectName(qs(child->name));
        // The action holds the node weakly, so a menu that outlives its item does not keep the
        // item alive. During a click the locked pointer keeps the node in existence until its
        // handlers have returned.
        std::weak_ptr<Node> weak = child;
        QObject::connect(action, &QAction::triggered, action, [weak] {
            if (NodePtr n = weak.lock()) {
                RoutedEventArgs args;
                raise(*n, Event::Click, &args);
            }
        });
        child->action = action;
        menu->addAction(action);
    }
}

// Builds one toolkit menu for each bar item and fills it at once. The titles share one list of
// taken letters, while build_menu starts its own for each menu, so an item may use the same letter
// as a title.
void build_menu_bar(Node& n) {
    auto* bar = static_cast<QMenuBar*>(n.widget.data());
    bar->clear();
    QString taken;
    for (auto& item : n.children) {
        auto* menu = new QMenu(with_mnemonic(qs(state_of<MenuBarItemState>(*item).title), taken), bar);
        if (!item->name.empty()) menu->setObjectName(qs(item->name));
        // Storing the menu in the node lets rebuild_menu refill this one menu when its items
        // change, without rebuilding the whole bar.
        item->menu = menu;
        build_menu(menu, *item);
        bar->addMenu(menu);
    }
}

// Does nothing until a menu exists. Items added earlier simply stay in the node's children and are
// picked up when the menu is first built.
void rebuild_menu(Node& n) {
    if (n.menu) build_menu(n.menu, n);
}

constexpr EnumName<std::uint32_t> MODIFIER[] = {
    {"None", 0}, {"Control", 1}, {"Menu", 2}, {"Shift", 4}, {"Windows", 8}};

constexpr Property MENU_BAR_ITEM_PROPERTIES[] = {property<&MenuBarItemState::title, text_value>("Title")};
constexpr Property MENU_FLYOUT_ITEM_PROPERTIES[] = {
    property<&Node::text, text_value>("Text"),
    property<&MenuItemState::accelerator_text, text_value>("KeyboardAcceleratorTextOverride"),
};
constexpr Property KEYBOARD_ACCELERATOR_PROPERTIES[] = {
    {"Key",
     [](Node& n, const MarkupValue& v) {
         return number_into(state_of<AcceleratorState>(n).key, v, parse_key, "VirtualKey");
     }},
    {"Modifiers",
     [](Node& n, const MarkupValue& v) {
         // A theme reference is rejected before the text is looked at, since the modifiers have to
         // be literal names.
         if (auto e = no_theme(v)) return e;
         std::uint32_t mask = 0;
         auto parts = split_list(v.text);
         // An empty list is an error; to ask for no modifiers the markup must say "None", which
         // adds 0 to the mask.
         if (parts.empty()) return bad_value("VirtualKeyModifiers", v);
         for (auto part : parts) {
             auto m = parse_enum(part, MODIFIER);
             if (!m) return bad_value("VirtualKeyModifiers", v);
             mask |= *m;
         }
         // The mask is stored only after every part has parsed, so a bad name leaves the earlier
         // modifiers as they were. Control together with Shift stores 1 | 4 = 5.
         state_of<AcceleratorState>(n).modifiers = mask;
         return Error();
     }},
};
constexpr Kind MENU_BAR_ITEMS[] = {Kind::MenuBarItem};
constexpr std::string_view MENU_FLYOUT_ITEM_SLOTS[] = {"Icon", "KeyboardAccelerators"};
constexpr Kind MENU_ITEMS[] = {Kind::MenuFlyoutItemBase};

// Gives each element type a plain function that makes its state. The type named here must be the
// one later passed to state_of for that kind of node.
template <class S> std::unique_ptr<ElementState> make() {
    return std::make_unique<S>();
}

} // namespace

// Gives an element's accelerators window-wide actions attached to the owner widget. It may be
// called again for the same node: accelerators that already have an action are skipped, and those
// without a usable key stay unbound and are tried again on the next call. The node must be held by
// a shared pointer, because shared_from_this is used below.
void realize_accelerators(Node& n, QWidget* owner) {
    for (auto& accel : n.accelerators) {
        if (accel->action) continue;
        const QKeySequence keys = sequence_of(*accel);
        if (keys.isEmpty()) continue;
        auto* action = new QAction(owner);
        // The sequence list starts with the key as given, and Return gets a second entry with the
        // same modifiers. Ctrl+Return therefore also answers Ctrl+Enter on the keypad.
        QList<QKeySequence> all{keys};
        // Enter is both the main key and the keypad's.
        if ((keys[0].key()) == Qt::Key_Return) all.append(QKeySequence(keys[0].keyboardModifiers() | Qt::Key_Enter));
        action->setShortcuts(all);
        action->setShortcutContext(Qt::WindowShortcut);
        // Both nodes are held weakly so that the action keeps neither alive. If either has gone by
        // the time the keys are pressed, the press is ignored.
        std::weak_ptr<Node> weak_accel = accel, weak_owner = n.shared_from_this();
        QObject::connect(action, &QAction::triggered, action, [weak_accel, weak_owner] {
            NodePtr a = weak_accel.lock(), o = weak_owner.lock();
            if (!a || !o) return;
            KeyboardAcceleratorInvokedEventArgs args;
            raise(*a, Event::Invoked, &args);
            // The accelerator's own event comes first. The owner is clicked only if the
            // accelerator has no handlers, the event is not marked handled, and the owner is an
            // enabled button. A handler on the accelerator therefore replaces the click even when
            // it leaves the event unhandled.
            if (!args.Handled() && !has_handlers(*a, Event::Invoked) && derives_from(o->kind, Kind::ButtonBase) &&
                o->enabled) {
                RoutedEventArgs click;
                raise(*o, Event::Click, &click);
            }
        });
        owner->addAction(action);
        accel->action = action;
    }
}

// Opens a flyout at a point in screen coordinates. The order matters: Opening is raised first so
// that its handlers can still change the items, then the menu is made if needed, and only then is
// it filled and shown.
void show_flyout(Node& flyout, QWidget* anchor, QPoint global) {
    if (!anchor) return;
    // Handlers of Opening run program code that may drop the last other reference to the flyout,
    // so one is held here until the end.
    NodePtr keep = flyout.shared_from_this();
    raise(flyout, Event::Opening, nullptr);
    // The menu is made on first showing and reused afterwards. It must exist before
    // children_changed runs, because rebuild_menu does nothing without one.
    if (!flyout.menu) {
        flyout.menu = new QMenu(anchor->window());
        flyout.menu->setObjectName(QStringLiteral("ContextFlyout"));
    }
    children_changed(flyout); // builds the items as they are now
    flyout.menu->popup(global);
}

constinit const ElementType MENU_BAR_TYPE{.name = "MenuBar",
                                          .kind = Kind::MenuBar,
                                          .base = Kind::Control,
                                          .abstract = false,
                                          .content = ContentKind::Children,
                                          .content_property = "Items",
                                          .items = MENU_BAR_ITEMS,
                                          .create =
                                              [](Node& n, QWidget* parent) {
                                                  auto* bar = new QMenuBar(parent);
                                                  // Keeps the bar inside the window on platforms that
                                                  // would otherwise move it to a system-wide menu bar.
                                                  bar->setNativeMenuBar(false);
                                                  // F10 opens the first menu.
                                                  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar);
                                                  f10->setContext(Qt::WindowShortcut);
                                                  QObject::connect(f10, &QShortcut::activated, bar, [bar] {
                                                      // Entries without a menu are passed over, and the
                                                      // search stops at the first that has one. The
                                                      // actions are read at the time of the key press, so
                                                      // a rebuilt bar needs no new shortcut.
                                                      for (QAction* a : bar->actions())
                                                          if (a->menu()) {
                                                              bar->setActiveAction(a);
                                                              return;
                                                          }
                                                  });
                                                  n.widget = bar;
                                                  return n.widget.data();
                                              },
                                          .children_changed =
                                              [](Node& n) {
                                                  // Items may be added before the bar has a widget;
                                                  // there is nothing to build into until then.
                                                  if (n.widget) build_menu_bar(n);
                                              }};
constinit const ElementType MENU_BAR_ITEM_TYPE{.name = "MenuBarItem",
                                               .kind = Kind::MenuBarItem,
                                               .base = Kind::FrameworkElement,
                                               .abstract = false,
                                               .content = ContentKind::Children,
                                               .content_property = "Items",
                                               .items = MENU_ITEMS,
                                               .properties = MENU_BAR_ITEM_PROPERTIES,
                                               .make_state = make<MenuBarItemState>,
                                               .children_changed = rebuild_menu};
constinit const ElementType MENU_FLYOUT_TYPE{.name = "MenuFlyout",
                                             .kind = Kind::MenuFlyout,
                                             .base = Kind::Object,
                                             .abstract = false,
                                             .content = ContentKind::Children,
                                             .content_property = "Items",
                                             .items = MENU_ITEMS,
                                             .children_changed = rebuild_menu};
// Items and separators both name this kind as their base, which is why MENU_ITEMS needs only the
// one entry to cover them.
constinit const ElementType MENU_FLYOUT_ITEM_BASE_TYPE{
    .name = "MenuFlyoutItemBase", .kind = Kind::MenuFlyoutItemBase, .base = Kind::Control, .abstract = true};
constinit const ElementType MENU_FLYOUT_ITEM_TYPE{.name = "MenuFlyoutItem",
                                                  .kind = Kind::MenuFlyoutItem,
                                                  .base = Kind::MenuFlyoutItemBase,
                                                  .abstract = false,
                                                  .element_slots = MENU_FLYOUT_ITEM_SLOTS,
                                                  .properties = MENU_FLYOUT_ITEM_PROPERTIES,
                                                  .make_state = make<MenuItemState>,
                                                  .sync =
                                                      [](Node& n) {
                                                          // An item has an action only once its menu has been
                                                          // built. Until then changes stay in the node, and
                                                          // build_menu reads them from there.
                                                          if (!n.action) return;
                                                          n.action->setEnabled(n.enabled);
                                                          // The mnemonic stays as the menu gave it.
                                                          QString taken;
                                                          // The current mnemonic is recovered from the
                                                          // action's own text, cut at the tab so that the
                                                          // shortcut column is not searched. The letters taken
                                                          // by the other items are not known here, so the old
                                                          // letter is kept rather than a new one chosen.
                                                          const QString shown = n.action->text().section(QLatin1Char('\t'), 0, 0);
                                                          if (const auto at = shown.indexOf(QLatin1Char('&'));
                                                              at >= 0 && at + 1 < shown.size())
                                                              taken = shown[at + 1].toLower();
                                                          n.action->setText(item_text(n, qs(n.text)));
                                                          if (!taken.isEmpty()) {
                                                              QString text = qs(n.text);
                                                              text.replace(QLatin1Char('&'), QStringLiteral("&&"));
                                                              // The old letter is looked for in the new text
                                                              // regardless of case. An item shown as "&Save" and
                                                              // renamed "Resume" keeps s and becomes "Re&sume". If
                                                              // the letter does not occur, the new text is shown
                                                              // without a mnemonic.
                                                              const auto at = text.indexOf(taken[0], 0, Qt::CaseInsensitive);
                                                              if (at >= 0) text.insert(at, QLatin1Char('&'));
                                                              n.action->setText(item_text(n, text));
                                                          }
                                                      },
                                                  .common_sync = false};
constinit const ElementType MENU_FLYOUT_SEPARATOR_TYPE{.name = "MenuFlyoutSeparator",
                                                       .kind = Kind::MenuFlyoutSeparator,
                                                       .base = Kind::MenuFlyoutItemBase,
                                                       .abstract = false};
constinit const ElementType KEYBOARD_ACCELERATOR_TYPE{.name = "KeyboardAccelerator",
                                                      .kind = Kind::KeyboardAccelerator,
                                                      .base = Kind::Object,
                                                      .abstract = false,
                                                      .properties = KEYBOARD_ACCELERATOR_PROPERTIES,
                                                      .make_state = make<AcceleratorState>};

} // namespace detail

LARKSPAN_ACCEPTS(KeyboardAccelerator)
LARKSPAN_ACCEPTS(MenuFlyoutItemBase)
LARKSPAN_ACCEPTS(MenuFlyoutItem)
LARKSPAN_ACCEPTS(MenuFlyoutSeparator)
LARKSPAN_ACCEPTS(MenuFlyout)
LARKSPAN_ACCEPTS(MenuBarItem)
LARKSPAN_ACCEPTS(MenuBar)

using detail::AcceleratorState;
using detail::MenuBarItemState;
using detail::state_of;

VirtualKey KeyboardAccelerator::Key() const {
    return detail::get_field<&AcceleratorState::key>(node_);
}
VirtualKeyModifiers KeyboardAccelerator::Modifiers() const {
    // The stored mask is cast as it stands, so the values of VirtualKeyModifiers must match the
    // bits in the MODIFIER table.
    return static_cast<VirtualKeyModifiers>(detail::get_field<&AcceleratorState::modifiers>(node_));
}
EventToken KeyboardAccelerator::Invoked(
    std::function<void(const KeyboardAccelerator&, KeyboardAcceleratorInvokedEventArgs&)> handler) const {
    return on<KeyboardAcceleratorInvokedEventArgs, KeyboardAccelerator>(node_, Event::Invoked, std::move(handler));
}

std::string MenuFlyoutItem::Text() const {
    return node_ ? node_->text : std::string();
}
// The node holds the text and sync carries it to the action, if there is one. On an empty handle
// the call does nothing.
void MenuFlyoutItem::SetText(std::string_view text) const {
    if (!node_) return;
    node_->text = std::string(text);
    sync(*node_);
}
std::string MenuFlyoutItem::KeyboardAcceleratorTextOverride() const {
    return detail::get_field<&detail::MenuItemState::accelerator_text>(node_);
}
// Changes only what is displayed beside the item. The keys that trigger it still come from its
// accelerators.
void MenuFlyoutItem::SetKeyboardAcceleratorTextOverride(std::string_view text) const {
    if (!node_) return;
    detail::state_of<detail::MenuItemState>(*node_).accelerator_text = std::string(text);
    sync(*node_);
}
Collection<KeyboardAccelerator> MenuFlyoutItem::KeyboardAccelerators() const {
    return Collection<KeyboardAccelerator>(node_, detail::Slot::Accelerators);
}
EventToken MenuFlyoutItem::Click(std::function<void(const Object&, RoutedEventArgs&)> handler) const {
    return on<RoutedEventArgs, Object>(node_, Event::Click, std::move(handler));
}

Collection<MenuFlyoutItemBase> MenuFlyout::Items() const {
    return Collection<MenuFlyoutItemBase>(node_, detail::Slot::Children);
}
EventToken MenuFlyout::Opening(std::function<void(const Object&, const Object&)> handler) const {
    if (!node_ || !handler) return {};
    // show_flyout raises Opening with no arguments, so the pointer is ignored and the handler
    // receives an empty Object as its second parameter. A missing handler is turned away above and
    // yields a default token.
    return EventToken{
        detail::add_handler(*node_, Event::Opening,
                            [h = std::move(handler)](const Object& sender, void*) { h(sender, Object()); })};
}

std::string MenuBarItem::Title() const {
    return detail::get_field<&MenuBarItemState::title>(node_);
}
Collection<MenuFlyoutItemBase> MenuBarItem::Items() const {
    return Collection<MenuFlyoutItemBase>(node_, detail::Slot::Children);
}
Collection<MenuBarItem> MenuBar::Items() const {
    return Collection<MenuBarItem>(node_, detail::Slot::Children);
}

void MenuFlyout::ShowAt(const FrameworkElement& placement) const {
    // An element represented by a tab is anchored to its tab button in preference to its layout
    // widget. With neither, there is no place to show the flyout and the call ends quietly.
    if (!node_ || !placement.node()) return;
    QWidget* anchor = placement.node()->tab_button ? placement.node()->tab_button.data()
                                                   : placement.node()->layout_widget();
    if (!anchor) return;
    // The popup needs screen coordinates, so the centre of the anchor is mapped from the widget's
    // own. The flyout opens from that middle point, not from an edge of the element.
    detail::show_flyout(*node_, anchor, anchor->mapToGlobal(anchor->rect().center()));
}
void MenuFlyout::Hide() const {
    // A flyout that has never been shown has no menu, so hiding it is a no-op and IsOpen reports
    // false.
    if (node_ && node_->menu) node_->menu->hide();
}
bool MenuFlyout::IsOpen() const {
    return node_ && node_->menu && node_->menu->isVisible();
}

} // namespace larkspan::platform
