#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "model/json_reader.hpp"

namespace fs = std::filesystem;

// The public JSON test corpus: every y_ text is read, every n_ text refused, every i_ text answered.
TEST(JsonConformance, ReadsAcceptsAndRefusesTheCorpus) {
    const fs::path folder = fs::path(LARKSPAN_SOURCE_DIR "/../shared/json-conformance") / "test_parsing";
    if (!fs::is_directory(folder)) {
        // A checkout without the corpus may run the rest of the suite; CI may not pass without it.
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string_view(ci) == "true")
            FAIL() << "no JSON conformance corpus at " << folder << " (required when CI=true)";
        GTEST_SKIP() << "no JSON conformance corpus at " << folder << ": the conformance cases did not run";
    }
    int counted = 0;
    for (const auto& file : fs::directory_iterator(folder)) {
        const std::string name = file.path().filename().string();
        if (file.path().extension() != ".json") continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const auto read = larkspan::validate_json_text(bytes.str());
        if (name.starts_with("y_")) {
            EXPECT_TRUE(read.has_value()) << name << ": " << read.error();
        } else if (name.starts_with("n_")) {
            EXPECT_FALSE(read.has_value()) << name;
        } else if (!read) {
            EXPECT_NE(read.error().find(" at line "), std::string::npos) << name;
        }
        ++counted;
    }
    EXPECT_GT(counted, 300);
}
