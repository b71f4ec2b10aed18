#pragma once
// The element list: every element type of the layer, bases included, with the variable that
// defines it in its family's file. The kinds of elements are this list (node.hpp), and so is the
// table of their types (elements.cpp): adding an element adds one line here.

// X(kind, type variable)
#define LARKSPAN_ELEMENT_LIST(X)                                                                             \
    /* framework.cpp: the bases, strings and the markup's own elements */                                    \
    X(Object, OBJECT_TYPE)                                                                                   \
    X(UIElement, UI_ELEMENT_TYPE)                                                                            \
    X(FrameworkElement, FRAMEWORK_ELEMENT_TYPE)                                                              \
    X(Control, CONTROL_TYPE)                                                                                 \
    X(PropertyValue, PROPERTY_VALUE_TYPE)                                                                    \
    X(Style, STYLE_TYPE)                                                                                     \
    X(Setter, SETTER_TYPE)                                                                                   \
    X(ResourceDictionary, RESOURCE_DICTIONARY_TYPE)                                                          \
    /* panels.cpp */                                                                                         \
    X(Panel, PANEL_TYPE)                                                                                     \
    X(Grid, GRID_TYPE)                                                                                       \
    X(StackPanel, STACK_PANEL_TYPE)                                                                          \
    X(Border, BORDER_TYPE)                                                                                   \
    X(ScrollViewer, SCROLL_VIEWER_TYPE)                                                                      \
    X(RowDefinition, ROW_DEFINITION_TYPE)                                                                    \
    X(ColumnDefinition, COLUMN_DEFINITION_TYPE)                                                              \
    /* text_block.cpp */                                                                                     \
    X(TextBlock, TEXT_BLOCK_TYPE)                                                                            \
    X(FontIcon, FONT_ICON_TYPE)                                                                              \
    X(ProgressRing, PROGRESS_RING_TYPE)                                                                      \
    X(Image, IMAGE_TYPE)                                                                                     \
    /* text_box.cpp */                                                                                       \
    X(TextBox, TEXT_BOX_TYPE)                                                                                \
    X(PasswordBox, PASSWORD_BOX_TYPE)                                                                        \
    X(AutoSuggestBox, AUTO_SUGGEST_BOX_TYPE)                                                                 \
    /* buttons.cpp */                                                                                        \
    X(ButtonBase, BUTTON_BASE_TYPE)                                                                          \
    X(Button, BUTTON_TYPE)                                                                                   \
    X(HyperlinkButton, HYPERLINK_BUTTON_TYPE)                                                                \
    X(ToggleButton, TOGGLE_BUTTON_TYPE)                                                                      \
    X(CheckBox, CHECK_BOX_TYPE)                                                                              \
    X(RadioButton, RADIO_BUTTON_TYPE)                                                                        \
    /* selectors.cpp */                                                                                      \
    X(ComboBox, COMBO_BOX_TYPE)                                                                              \
    X(ComboBoxItem, COMBO_BOX_ITEM_TYPE)                                                                     \
    X(SelectorBar, SELECTOR_BAR_TYPE)                                                                        \
    X(SelectorBarItem, SELECTOR_BAR_ITEM_TYPE)                                                               \
    /* list_view.cpp */                                                                                      \
    X(ListView, LIST_VIEW_TYPE)                                                                              \
    /* menus.cpp */                                                                                          \
    X(MenuBar, MENU_BAR_TYPE)                                                                                \
    X(MenuBarItem, MENU_BAR_ITEM_TYPE)                                                                       \
    X(MenuFlyout, MENU_FLYOUT_TYPE)                                                                          \
    X(MenuFlyoutItemBase, MENU_FLYOUT_ITEM_BASE_TYPE)                                                        \
    X(MenuFlyoutItem, MENU_FLYOUT_ITEM_TYPE)                                                                 \
    X(MenuFlyoutSeparator, MENU_FLYOUT_SEPARATOR_TYPE)                                                       \
    X(KeyboardAccelerator, KEYBOARD_ACCELERATOR_TYPE)                                                        \
    /* tab_view.cpp */                                                                                       \
    X(TabView, TAB_VIEW_TYPE)                                                                                \
    X(TabViewItem, TAB_VIEW_ITEM_TYPE)                                                                       \
    /* windows.cpp */                                                                                        \
    X(Window, WINDOW_TYPE)                                                                                   \
    X(XamlRoot, XAML_ROOT_TYPE)                                                                              \
    /* dialogs.cpp */                                                                                        \
    X(ContentDialog, CONTENT_DIALOG_TYPE)
