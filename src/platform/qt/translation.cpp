#include "platform/translation.hpp"

#include "platform/qt/node.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace larkspan::platform {

namespace {

// The catalog's name is also the translation context, so the texts extracted from the program's
// sources and the ones looked up here meet under one name.
std::unique_ptr<QTranslator> g_translator;
QByteArray g_context;
// Qt's own texts: a text box's Undo / Copy / Paste, the file dialog, standard buttons.
std::unique_ptr<QTranslator> g_qt_translator;

void drop(std::unique_ptr<QTranslator>& translator) {
    if (!translator) return;
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

// Qt's catalog for the language of ours, from where the system's Qt keeps its catalogs, so a
// window never mixes two languages. Without it (the system lacks the package) Qt's texts stay
// English; QTranslator falls back from "de_AT" to "de" itself.
void load_qt_texts(const QString& language) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLatin1String("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    g_qt_translator = std::move(translator);
}

} // namespace

std::string load_translations(std::string_view catalog, std::span<const std::string_view> folders) {
    if (!QCoreApplication::instance()) return {};
    drop(g_translator);
    drop(g_qt_translator);
    g_context = QByteArray(catalog.data(), static_cast<qsizetype>(catalog.size()));
    // uiLanguages() of the system locale keeps LANGUAGE's list as written ("en-XA" stays that,
    // where QLocale("en_XA") would become plain English), most wanted first.
    QStringList names;
    for (QString language : QLocale::system().uiLanguages()) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        names.append(language);
        if (const qsizetype cut = language.indexOf(QLatin1Char('_')); cut > 0) names.append(language.left(cut));
    }
    const QDir program_folder(QCoreApplication::applicationDirPath());
    auto translator = std::make_unique<QTranslator>();
    for (const QString& name : names) {
        if (name == QLatin1String("en") || name == QLatin1String("C")) return {}; // the source language
        for (std::string_view folder : folders) {
            const QString path = program_folder.absoluteFilePath(detail::qs(folder));
            if (!translator->load(QString::fromUtf8(g_context) + QLatin1Char('_') + name, path)) continue;
            QCoreApplication::installTranslator(translator.get());
            g_translator = std::move(translator);
            load_qt_texts(name);
            return detail::us(name);
        }
    }
    return {};
}

std::string translate(std::string_view text) {
    if (!g_translator) return std::string(text);
    const std::string source(text);
    return detail::us(QCoreApplication::translate(g_context.constData(), source.c_str()));
}

} // namespace larkspan::platform
