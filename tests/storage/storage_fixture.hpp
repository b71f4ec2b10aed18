#pragma once
// A fresh temporary environment per test (the data folder base reached through LOCALAPPDATA as the
// program reaches it, the key file's configuration folder, ...), and the storage tests' records.
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "model/records.hpp"
#include "support/temp_environment.hpp"

namespace larkspan::test {

// The error text, or "<success>": readable in failure output, unlike a std::expected.
template <class T> std::string failure(const std::expected<T, std::string>& result) {
    return result.has_value() ? std::string("<success>") : result.error();
}

class StorageTest : public TempEnvironmentTest {
  protected:
    StorageTest() : TempEnvironmentTest("larkspan-storage") {}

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

    const std::filesystem::path root = environment().root();
    // LOCALAPPDATA; not made: the first write makes the base and the data folder.
    const std::filesystem::path base = environment().local();
};

} // namespace larkspan::test
