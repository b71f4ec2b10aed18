// The list below is what the extraction tool reads: it cannot see texts inside markup strings or
// the menu tables, so each text tr() is given is written here once more, and a test holds this
// list equal to the texts the program passes.
#include "ui/texts.hpp"

#include <array>

#include "platform/translation.hpp"
#include "ui/markup.hpp"

// The extraction tool knows this macro by name; the program needs only the text.
#define QT_TRANSLATE_NOOP(context, text) text

namespace larkspan::ui {

namespace {

constexpr std::array<std::string_view, 55> TEXTS{
    QT_TRANSLATE_NOOP("larkspan", "File"),
    QT_TRANSLATE_NOOP("larkspan", "New request"),
    QT_TRANSLATE_NOOP("larkspan", "Duplicate request"),
    QT_TRANSLATE_NOOP("larkspan", "Close request"),
    QT_TRANSLATE_NOOP("larkspan", "Close other requests"),
    QT_TRANSLATE_NOOP("larkspan", "Close requests on the left"),
    QT_TRANSLATE_NOOP("larkspan", "Close requests on the right"),
    QT_TRANSLATE_NOOP("larkspan", "Reopen closed request"),
    QT_TRANSLATE_NOOP("larkspan", "Import curl command..."),
    QT_TRANSLATE_NOOP("larkspan", "Copy as curl"),
    QT_TRANSLATE_NOOP("larkspan", "Copy as curl with secrets..."),
    QT_TRANSLATE_NOOP("larkspan", "Cookies..."),
    QT_TRANSLATE_NOOP("larkspan", "Settings..."),
    QT_TRANSLATE_NOOP("larkspan", "Exit"),
    QT_TRANSLATE_NOOP("larkspan", "Help"),
    QT_TRANSLATE_NOOP("larkspan", "About"),
    // The Cookies dialog, the environments editor's secrets and the Settings dialog's body limit.
    QT_TRANSLATE_NOOP("larkspan", "Cookies"),
    QT_TRANSLATE_NOOP("larkspan", "Close"),
    QT_TRANSLATE_NOOP("larkspan", "Domain"),
    QT_TRANSLATE_NOOP("larkspan", "Path"),
    QT_TRANSLATE_NOOP("larkspan", "Name"),
    QT_TRANSLATE_NOOP("larkspan", "Value"),
    QT_TRANSLATE_NOOP("larkspan", "Expires"),
    QT_TRANSLATE_NOOP("larkspan", "Secure"),
    QT_TRANSLATE_NOOP("larkspan", "HttpOnly"),
    QT_TRANSLATE_NOOP("larkspan", "Session"),
    QT_TRANSLATE_NOOP("larkspan", "Yes"),
    QT_TRANSLATE_NOOP("larkspan", "No"),
    QT_TRANSLATE_NOOP("larkspan", "No cookies in this jar."),
    QT_TRANSLATE_NOOP("larkspan", "Delete"),
    QT_TRANSLATE_NOOP("larkspan", "Delete selected cookie"),
    QT_TRANSLATE_NOOP("larkspan", "Delete the selected cookie (Delete)"),
    QT_TRANSLATE_NOOP("larkspan", "Delete all"),
    QT_TRANSLATE_NOOP("larkspan", "Delete all cookies"),
    QT_TRANSLATE_NOOP("larkspan", "Show values"),
    QT_TRANSLATE_NOOP("larkspan", "Show cookie values"),
    QT_TRANSLATE_NOOP("larkspan", "Default jar, used when no environment is active"),
    QT_TRANSLATE_NOOP("larkspan", "Jar of the environment"),
    QT_TRANSLATE_NOOP("larkspan", "Cookies not deleted:"),
    QT_TRANSLATE_NOOP("larkspan", "Delete cookie"),
    QT_TRANSLATE_NOOP("larkspan", "Delete this cookie?"),
    QT_TRANSLATE_NOOP("larkspan", "Delete every cookie of this jar?"),
    QT_TRANSLATE_NOOP("larkspan", "Show secret values"),
    QT_TRANSLATE_NOOP("larkspan", "Shows the values of secret variables in clear"),
    QT_TRANSLATE_NOOP("larkspan", "Cookies not moved"),
    QT_TRANSLATE_NOOP("larkspan", "The environments were saved, but not all their cookies were moved:"),
    QT_TRANSLATE_NOOP("larkspan", "OK"),
    QT_TRANSLATE_NOOP("larkspan", "Secret variable value"),
    QT_TRANSLATE_NOOP("larkspan", "Stored protected and shown masked"),
    QT_TRANSLATE_NOOP("larkspan", "Body size limit (MiB)"),
    QT_TRANSLATE_NOOP("larkspan", "Empty: no limit"),
    QT_TRANSLATE_NOOP("larkspan", "Body size limit in MiB"),
    QT_TRANSLATE_NOOP("larkspan", "A larger response is refused; past 8 MiB a body is kept in a file, not in memory"),
    QT_TRANSLATE_NOOP("larkspan", "Body size limit"),
    QT_TRANSLATE_NOOP("larkspan", "a whole number of MiB from 1 to 1048576 is needed, or nothing for no limit"),
};

} // namespace

void load_program_texts() {
    // Installed: <prefix>/bin/larkspan and <prefix>/share/larkspan/translations; the build tree
    // keeps the same shape under its own folder.
    constexpr std::array<std::string_view, 1> folders{"../share/larkspan/translations"};
    (void)platform::load_translations(TEXTS_CATALOG, folders);
}

std::string tr(std::string_view text) {
    return escape_attr(platform::translate(text));
}

std::span<const std::string_view> program_texts() {
    return TEXTS;
}

} // namespace larkspan::ui
