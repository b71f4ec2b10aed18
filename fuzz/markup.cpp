// The markup reader on arbitrary text: any text either loads or fails with the parse failure code
// and a message; it never crashes, hangs or leaks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "platform/xaml.hpp"

using namespace larkspan;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_offscreen_platform(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto loaded = platform::XamlReader::Load(text);
    if (!loaded) {
        const auto& failure = loaded.error();
        FUZZ_CHECK(failure.code == platform::XAML_PARSE_CODE, platform::to_text(failure));
        FUZZ_CHECK(!failure.message.empty(), platform::to_text(failure));
    }
    return 0;
}
