/*
 * Moves text to and from the system clipboard through Qt; without an application object, writing
 * does nothing and reading gives an empty string.
 */
#include "platform/clipboard.hpp"

#include "platform/qt/node.hpp"

#include <QClipboard>
#include <QGuiApplication>

namespace larkspan::platform {

void set_clipboard_text(std::string_view text) {
    if (!QGuiApplication::instance()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString value = detail::qs(text);
    clipboard->setText(value, QClipboard::Clipboard);
    // On X11 this is the selection that the middle mouse button pastes.
    if (clipboard->supportsSelection()) clipboard->setText(value, QClipboard::Selection);
}

std::string clipboard_text() {
    if (!QGuiApplication::instance()) return {};
    return detail::us(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

} // namespace larkspan::platform
