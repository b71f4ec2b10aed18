#pragma once
// The one temporary-folder fixture of the tests. A TempEnvironment makes a fresh folder and points
// every variable through which the program finds its folders into it; when it goes, the former
// values come back and the folder is removed:
//   LOCALAPPDATA     root/local   the data folder's base (not made: the first write makes it)
//   XDG_DATA_HOME    root/data    the base when LOCALAPPDATA is unset
//   XDG_CONFIG_HOME  root/config  the key file of the secret fields
//   HOME             root/home    the base of the two above when they are unset
//   TMPDIR           root/tmp     the last fallback of the data folder, and the tests' own folders
// DBUS_SESSION_BUS_ADDRESS is unset as well, so no desktop key store is asked for a key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace larkspan::test {

// A new folder under the temporary folder, or an empty path when none could be made.
inline std::filesystem::path make_temp_folder(std::string_view prefix) {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// A folder removed with everything in it when the object goes.
class TempFolder {
  public:
    explicit TempFolder(std::string_view prefix = "larkspan-test") : path_(make_temp_folder(prefix)) {
        EXPECT_FALSE(path_.empty()) << "no temporary folder could be made";
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class TempEnvironment {
  public:
    explicit TempEnvironment(std::string_view prefix = "larkspan-test") : folder_(prefix) {
        const auto& root = folder_.path();
        for (const char* made : {"data", "config", "home", "tmp"})
            std::filesystem::create_directories(root / made);
        set("LOCALAPPDATA", local());
        set("XDG_DATA_HOME", root / "data");
        set("XDG_CONFIG_HOME", config());
        set("HOME", home());
        set("TMPDIR", root / "tmp");
        set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    }
    TempEnvironment(const TempEnvironment&) = delete;
    TempEnvironment& operator=(const TempEnvironment&) = delete;
    // Restores in reverse order, so a variable set twice gets its first value back.
    ~TempEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

    const std::filesystem::path& root() const { return folder_.path(); }
    std::filesystem::path local() const { return root() / "local"; }
    std::filesystem::path config() const { return root() / "config"; }
    std::filesystem::path home() const { return root() / "home"; }
    // Where the program keeps its files under LOCALAPPDATA.
    std::filesystem::path data_folder() const { return local() / "Larkspan"; }

    // Sets (or with nullopt unsets) a variable until this object goes; for the cases that point a
    // variable elsewhere.
    void set(const char* name, const std::optional<std::filesystem::path>& value) {
        const char* before = std::getenv(name);
        saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

  private:
    TempFolder folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A test with an environment of its own.
class TempEnvironmentTest : public ::testing::Test {
  protected:
    explicit TempEnvironmentTest(std::string_view prefix = "larkspan-test") : environment_(prefix) {}
    TempEnvironment& environment() { return environment_; }
    const TempEnvironment& environment() const { return environment_; }

  private:
    TempEnvironment environment_;
};

// One environment for a whole test program (register with AddGlobalTestEnvironment).
class ProgramTempEnvironment : public ::testing::Environment {
  public:
    explicit ProgramTempEnvironment(std::string prefix = "larkspan-test") : prefix_(std::move(prefix)) {}
    void SetUp() override { environment_.emplace(prefix_); }
    void TearDown() override { environment_.reset(); }

  private:
    std::string prefix_;
    std::optional<TempEnvironment> environment_;
};

} // namespace larkspan::test
