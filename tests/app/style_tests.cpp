// The style: Fusion under our palettes unless the user asked for another with QT_STYLE_OVERRIDE
// or -style, which are honoured as the toolkit honours them. Each case starts the platform in a
// child process of its own, since the toolkit starts once per process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/application.hpp"

namespace {

// The base style's name the platform chose, lower-cased; "<failed>" when it did not start.
std::string style_in_child(const char* override_value, std::vector<std::string> arguments) {
    int channel[2];
    if (::pipe(channel) != 0) return "<no pipe>";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (override_value)
            ::setenv("QT_STYLE_OVERRIDE", override_value, 1);
        else
            ::unsetenv("QT_STYLE_OVERRIDE");
        arguments.insert(arguments.begin(), "style_tests");
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(arguments.size());
        std::string name = "<failed>";
        if (larkspan::platform::initialize_platform(argc, argv.data())) {
            auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
            name = proxy && proxy->baseStyle() ? proxy->baseStyle()->name().toLower().toStdString() : "<no proxy>";
        }
        (void)!::write(channel[1], name.data(), name.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string name;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        name.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return name;
}

TEST(Style, FusionUnlessTheUserAsksForAnother) {
    struct Case {
        const char* label;
        const char* override_value;
        std::vector<std::string> arguments;
        std::string style;
    };
    const Case cases[] = {
        {"nothing asked", nullptr, {}, "fusion"},
        {"QT_STYLE_OVERRIDE", "Windows", {}, "windows"},
        {"-style", nullptr, {"-style", "windows"}, "windows"},
        {"--style", nullptr, {"--style", "windows"}, "windows"},
        {"-style=", nullptr, {"-style=windows"}, "windows"},
        {"-style over QT_STYLE_OVERRIDE", "Fusion", {"-style", "windows"}, "windows"},
        {"an unknown style", "no-such-style", {}, "fusion"},
        {"an empty QT_STYLE_OVERRIDE", "", {}, "fusion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(style_in_child(c.override_value, c.arguments), c.style);
    }
}

} // namespace
