// The command line through QCommandLineParser, on its own: the parser needs no application object,
// so the help and the version are printed before any display is opened.
#include "platform/command_line.hpp"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

namespace larkspan::platform {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The options that QGuiApplication, QApplication and the xcb platform take out of argv themselves.
// They are declared so that the parser neither calls them unknown nor reads their values as the
// positional argument; the toolkit still acts on them from argv.
struct ToolkitOption {
    const char* name;
    bool takes_value;
};
constexpr ToolkitOption TOOLKIT_OPTIONS[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"geometry", true},      {"qwindowtitle", true},  {"title", true},
    {"qwindowicon", true}, {"icon", true},              {"session", true},       {"style", true},
    {"stylesheet", true}, {"display", true},            {"name", true},          {"visual", true},
    {"qmljsdebugger", true}, {"reverse", false},        {"testability", false},  {"widgetcount", false},
    {"nograb", false},    {"dograb", false},            {"sync", false},
};

void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

CommandLine read_command_line(int argc, const char* const* argv, const CommandLineSyntax& syntax) {
    QCommandLineParser parser;
    // The toolkit's options are single-dash words (-platform, -reverse); read them as such.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(qs(syntax.description));
    // Declared by hand rather than with addHelpOption: that one adds --help-all, whose list of the
    // toolkit's options needs a running toolkit.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    for (const ToolkitOption& toolkit : TOOLKIT_OPTIONS) {
        QCommandLineOption option(QString::fromLatin1(toolkit.name), QString(),
                                  toolkit.takes_value ? QStringLiteral("value") : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(qs(syntax.argument), qs(syntax.argument_help),
                                 QLatin1Char('[') + qs(syntax.argument) + QLatin1Char(']'));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // Without an application object the parser names the program "<executable_name>".
    const QString help_text =
        parser.helpText().replace(QStringLiteral("<executable_name>"), qs(syntax.command)) +
        QStringLiteral("\nThe toolkit's own options (-platform, -style, -reverse, ...) are accepted as well.\n");

    CommandLine read;
    QString mistake;
    if (!parser.parse(arguments)) {
        mistake = parser.errorText();
    } else if (parser.positionalArguments().size() > 1) {
        mistake = QStringLiteral("Too many arguments: at most one %1 can be given.").arg(qs(syntax.argument));
    }
    if (!mistake.isEmpty()) {
        write(stderr, qs(syntax.command) + QStringLiteral(": ") + mistake + QStringLiteral("\n\n") + help_text);
        read.exit_status = 2;
        return read;
    }
    if (parser.isSet(help)) {
        write(stdout, help_text);
        read.exit_status = 0;
        return read;
    }
    if (parser.isSet(version)) {
        write(stdout, qs(syntax.command) + QLatin1Char(' ') + qs(syntax.version) + QLatin1Char('\n'));
        read.exit_status = 0;
        return read;
    }
    if (!parser.positionalArguments().isEmpty()) read.argument = parser.positionalArguments().front().toStdString();
    return read;
}

} // namespace larkspan::platform
