#pragma once
// A fresh temporary folder for the data folder and the key file of one test program, reached
// through LOCALAPPDATA and XDG_CONFIG_HOME as the program reaches them; no desktop key store.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

namespace larkspan::test {

class TempFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "larkspan-concurrency-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root / "home");
        ::setenv("LOCALAPPDATA", (root / "local").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path root;
};

} // namespace larkspan::test
