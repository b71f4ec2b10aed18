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

constexpr std::array<std::string_view, 18> TEXTS{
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
    QT_TRANSLATE_NOOP("larkspan", "Settings..."),
    QT_TRANSLATE_NOOP("larkspan", "Exit"),
    QT_TRANSLATE_NOOP("larkspan", "Help"),
    QT_TRANSLATE_NOOP("larkspan", "About"),
    QT_TRANSLATE_NOOP("larkspan", "The filter reads bodies of up to %1; this one is %2. Save it to filter it with jq."),
    QT_TRANSLATE_NOOP("larkspan", "The filter could not read the body:"),
    QT_TRANSLATE_NOOP("larkspan", "Decoding the picture…"),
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
