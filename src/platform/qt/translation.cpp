#include "platform/translation.hpp"

#include "platform/qt/node.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace larkspan::platform {

namespace {

// The catalog's name is also the translation context, so the texts extracted from the program's
// sources and the ones looked up here meet under one name.
std::unique_ptr<QTranslator> g_translator;
QByteArray g_context;

} // namespace

std::string load_translations(std::string_view catalog, std::span<const std::string_view> folders) {
    if (!QCoreApplication::instance()) return {};
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator.get());
        g_translator.reset();
    }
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
