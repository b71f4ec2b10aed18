#pragma once
// A fresh temporary data folder base per test, reached through LOCALAPPDATA as the program
// reaches it. The key file of the secret fields goes to a temporary configuration folder too.
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "model/records.hpp"

namespace larkspan::test {

// The error text, or "<success>": readable in failure output, unlike a std::expected.
template <class T> std::string failure(const std::expected<T, std::string>& result) {
    return result.has_value() ? std::string("<success>") : result.error();
}

class StorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "larkspan-storage-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Not created: the first write makes the base and the data folder.
        base = root / "local";
        std::filesystem::create_directories(root / "config");
        std::filesystem::create_directories(root / "home");
        ::setenv("LOCALAPPDATA", base.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("HOME", (root / "home").c_str(), 1);
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path data() const { return base / "Larkspan"; }

    static void write_file(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    static std::string read_file(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return std::move(bytes).str();
    }

    // A sent GET with a parameter and a header; the timestamp tells entries apart.
    static HistoryEntry entry(std::int64_t timestamp) {
        HistoryEntry e;
        e.timestamp = timestamp;
        e.method = "GET";
        e.url = "https://api.example.test/items/" + std::to_string(timestamp);
        e.params = {{"page", "2", true}};
        e.headers = {{"Accept", "application/json", true}};
        e.body_type = "None";
        e.status = 200;
        e.elapsed_ms = 87;
        return e;
    }

    static Favorite favorite(std::string name, std::int64_t timestamp) {
        return Favorite{std::move(name), entry(timestamp)};
    }

    std::filesystem::path root;
    std::filesystem::path base;
};

} // namespace larkspan::test
