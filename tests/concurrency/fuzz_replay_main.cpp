// Replays a fuzz target's seeds and the inputs that once broke it, with the target's own property
// checks, so every suite (plain, ASan, TSan) keeps the fuzzers' findings fixed without clang.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

std::vector<std::filesystem::path> inputs_of(const std::string& target) {
    std::vector<std::filesystem::path> inputs;
    const std::filesystem::path fuzz = std::filesystem::path(LARKSPAN_SOURCE_DIR) / "fuzz";
    for (const char* kind : {"corpus", "regressions"}) {
        const auto folder = fuzz / kind / target;
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& item : std::filesystem::directory_iterator(folder))
            if (item.is_regular_file() && item.path().extension() != ".md") inputs.push_back(item.path());
    }
    return inputs;
}

TEST(FuzzReplay, SeedsAndRegressionInputsKeepTheirProperties) {
    const auto inputs = inputs_of(LARKSPAN_FUZZ_TARGET);
    ASSERT_FALSE(inputs.empty()) << "no seeds for " << LARKSPAN_FUZZ_TARGET;
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A broken property aborts with the input's name on the line before.
        std::fprintf(stderr, "replaying %s\n", path.filename().c_str());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                  0);
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
    return RUN_ALL_TESTS();
}
