// The fixture every test's folders come from: each variable the program reads points into the
// temporary folder while it lives, and each comes back as it was, set or unset, when it goes.
#include "support/temp_environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using larkspan::test::TempEnvironment;

std::optional<std::string> get(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

constexpr const char* VARIABLES[] = {"LOCALAPPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME", "TMPDIR"};

TEST(TempEnvironment, PointsEveryVariableIntoItsFolderAndRestoresThem) {
    ::setenv("LOCALAPPDATA", "/before/local", 1);
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("XDG_CONFIG_HOME", "/before/config", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/before/bus", 1);
    const std::optional<std::string> home = get("HOME"), tmpdir = get("TMPDIR");
    std::filesystem::path root;
    {
        TempEnvironment environment("larkspan-support");
        root = environment.root();
        ASSERT_TRUE(std::filesystem::is_directory(root));
        for (const char* name : VARIABLES) {
            SCOPED_TRACE(name);
            const auto value = get(name);
            ASSERT_TRUE(value);
            EXPECT_EQ(std::filesystem::path(*value).parent_path(), root);
        }
        EXPECT_EQ(get("LOCALAPPDATA"), environment.local().string());
        EXPECT_FALSE(std::filesystem::exists(environment.local())); // the first write makes it
        EXPECT_TRUE(std::filesystem::is_directory(environment.config()));
        EXPECT_TRUE(std::filesystem::is_directory(environment.home()));
        EXPECT_EQ(std::filesystem::temp_directory_path().parent_path(), root);
        EXPECT_FALSE(get("DBUS_SESSION_BUS_ADDRESS"));

        // One inside another (a test's inside its program's) gives the outer values back.
        {
            TempEnvironment inner("larkspan-inner");
            EXPECT_EQ(get("HOME"), inner.home().string());
            inner.set("HOME", std::nullopt);
            EXPECT_FALSE(get("HOME"));
        }
        EXPECT_EQ(get("HOME"), environment.home().string());
        // A test that points a variable elsewhere itself is undone as well.
        ::setenv("XDG_CONFIG_HOME", "/elsewhere", 1);
    }
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_EQ(get("LOCALAPPDATA"), "/before/local");
    EXPECT_FALSE(get("XDG_DATA_HOME"));
    EXPECT_EQ(get("XDG_CONFIG_HOME"), "/before/config");
    EXPECT_EQ(get("HOME"), home);
    EXPECT_EQ(get("TMPDIR"), tmpdir);
    EXPECT_EQ(get("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/before/bus");
}

} // namespace
