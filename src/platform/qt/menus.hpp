#pragma once
// Menus: the menu bar and its items, flyouts (context menus), their items and accelerators.
#include "platform/qt/elements.hpp"

#include <QPoint>

namespace larkspan::platform::detail {

extern const ElementType MENU_BAR_TYPE, MENU_BAR_ITEM_TYPE, MENU_FLYOUT_TYPE, MENU_FLYOUT_ITEM_BASE_TYPE;
extern const ElementType MENU_FLYOUT_ITEM_TYPE, MENU_FLYOUT_SEPARATOR_TYPE, KEYBOARD_ACCELERATOR_TYPE;

// Raises the flyout's Opening, then pops it up at `global` over the anchor's window.
void show_flyout(Node& flyout, QWidget* anchor, QPoint global);

// The element's keyboard accelerators as actions of `owner`: they act while it is shown in the
// active window. Each is made once.
void realize_accelerators(Node& n, QWidget* owner);

} // namespace larkspan::platform::detail
