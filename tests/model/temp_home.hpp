#pragma once
// Points the user's folders at a fresh temporary folder for the whole test program, so the data
// protection key is made there and no desktop key store is asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace larkspan::test {

inline std::filesystem::path make_temp_folder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

class TempHome : public ::testing::Environment {
  public:
    void SetUp() override {
        home_ = make_temp_folder("larkspan-model");
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    static const std::filesystem::path& home() { return home_; }

  private:
    static inline std::filesystem::path home_;
};

} // namespace larkspan::test
