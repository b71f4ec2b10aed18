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

constexpr std::array<std::string_view, 47> TEXTS{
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
    // Trusting a refused certificate, and the list of trusted ones (trust_certificate.cpp).
    QT_TRANSLATE_NOOP("larkspan", "Trust this certificate for %1\u2026"),
    QT_TRANSLATE_NOOP("larkspan", "The certificate of %1 was refused."),
    QT_TRANSLATE_NOOP("larkspan", "The certificate of %1 is not the one you trusted: its key has changed."),
    QT_TRANSLATE_NOOP("larkspan", "Reading the certificate of %1\u2026"),
    QT_TRANSLATE_NOOP("larkspan", "Could not read the certificate of %1: %2"),
    QT_TRANSLATE_NOOP("larkspan", "The certificate of %1 is accepted now. Send the request again."),
    QT_TRANSLATE_NOOP("larkspan", "The certificate of %1 is trusted now. Send the request again to use it."),
    QT_TRANSLATE_NOOP("larkspan", "Send again"),
    QT_TRANSLATE_NOOP("larkspan", "Trust this certificate?"),
    QT_TRANSLATE_NOOP("larkspan", "Trust"),
    QT_TRANSLATE_NOOP("larkspan", "Cancel"),
    QT_TRANSLATE_NOOP(
        "larkspan", "Compare the fingerprint with the one the server's owner gives you before you trust it."),
    QT_TRANSLATE_NOOP("larkspan", "Server"),
    QT_TRANSLATE_NOOP("larkspan", "Subject"),
    QT_TRANSLATE_NOOP("larkspan", "Issued by"),
    QT_TRANSLATE_NOOP("larkspan", "Valid from"),
    QT_TRANSLATE_NOOP("larkspan", "Valid until"),
    QT_TRANSLATE_NOOP("larkspan", "SHA-256 fingerprint"),
    QT_TRANSLATE_NOOP("larkspan", "Refused because"),
    QT_TRANSLATE_NOOP("larkspan", "From now on this certificate's key is accepted for %1 on every port, "
                                  "without the checks above; any other certificate for %1 is refused. File > "
                                  "Settings... lists the trusted certificates and removes them."),
    QT_TRANSLATE_NOOP("larkspan", "It replaces the certificate trusted for %1 until now."),
    QT_TRANSLATE_NOOP("larkspan", "It is self-signed: no authority vouches for it."),
    QT_TRANSLATE_NOOP("larkspan", "No trusted authority issued it."),
    QT_TRANSLATE_NOOP("larkspan", "It has expired."),
    QT_TRANSLATE_NOOP("larkspan", "It is not valid yet."),
    QT_TRANSLATE_NOOP("larkspan", "It was issued for other names than %1."),
    QT_TRANSLATE_NOOP("larkspan", "Its key is not the one you trusted for %1."),
    QT_TRANSLATE_NOOP("larkspan", "The TLS check refused it: %1"),
    QT_TRANSLATE_NOOP("larkspan", "Trusted certificates"),
    QT_TRANSLATE_NOOP("larkspan", "No certificate is trusted."),
    QT_TRANSLATE_NOOP("larkspan", "Remove"),
    QT_TRANSLATE_NOOP("larkspan", "Remove the trusted certificate of %1"),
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
