#pragma once
// Hooks for tests that drive real widgets. Pointers are QWidget* as void*, so that this header stays
// free of toolkit types; tests static_cast them back.
#include "platform/xaml.hpp"

#include <functional>
#include <string>

namespace larkspan::platform::testing {

// The realized widget of an element; nullptr while it is not realized (not shown, or a ListView
// row out of view). Each x:Name is also the widget's objectName.
void* widget_of(const UIElement& element);
// A TabViewItem's widget is its page (holding its content); this is its tab in the strip, which
// takes the clicks, the right click and holds the close button ("CloseButton").
void* tab_widget_of(const TabViewItem& item);
// The top-level widget of a window.
void* window_widget(const Window& window);
// The widget of an open dialog (its panel over the window content); nullptr when not open.
void* dialog_widget(const ContentDialog& dialog);
// The popup widget of an open menu flyout; nullptr when not open.
void* flyout_widget(const MenuFlyout& flyout);
// The text an element shows: a TextBlock's, a text box's or combo box's text, a selector bar
// item's, the text content of a button, check box or radio button; empty for anything else (and for
// a PasswordBox). A realized TextBlock's widget also carries it as its "text" property.
std::string text_of(const UIElement& element);
// How many pixels of the element's place in an open dialog differ from the dialog card's background;
// 0 when the element is not laid out inside the card with room (a line squeezed to nothing).
int painted_pixels_in_dialog(const ContentDialog& dialog, const UIElement& element);
// How many rows of a ListView have widgets.
int realized_row_count(const ListView& list);

void process_events();
// Processes events until the condition holds or the time is up; returns the condition's last value.
bool wait_until(const std::function<bool()>& condition, int timeout_ms);

// Renders the window into a PNG file.
bool save_screenshot(const Window& window, const std::string& png_path);
// Switches every window between the light and the dark palette.
void set_dark_theme(bool dark);

// The family that a list such as "Cascadia Mono, Consolas, Courier New" resolves to.
std::string resolved_font_family(const std::string& family_list);

} // namespace larkspan::platform::testing
