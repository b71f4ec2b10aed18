#pragma once
// What a screen reader is told about the widgets the toolkit does not describe by itself: the
// read-only text viewer's text, text blocks as static text and the tabs of a tab strip.

class QString;
class QWidget;

namespace larkspan::platform::detail {

// Installs the factory that describes them; once per process, cheap after the first call.
void install_accessible_factory();
class TextViewWidget;

// Tell a listening screen reader what changed in the viewer; nothing when none listens.
void tell_text_replaced(TextViewWidget* view, const QString& previous);
void tell_caret_moved(TextViewWidget* view);
// Marks a text block's widget, painted by hand, to be told as static text with its name.
void mark_static_text(QWidget* widget);
// Marks a tab of a tab strip, told as a page tab named by its header's texts.
void mark_page_tab(QWidget* widget);

} // namespace larkspan::platform::detail
