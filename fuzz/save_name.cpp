// The file name offered for a response body, from a URL and the response's Content-Disposition and
// Content-Type as a server sends them. Whatever they hold, the name is one plain file name: UTF-8,
// no separator, NUL or control character, not "." or "..", not empty, within the length limit; and
// sanitizing it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "http/save_name.hpp"
#include "model/text.hpp"

using namespace larkspan;

namespace {

// Why the name is no plain file name, or empty when it is one.
std::string fault_of(std::string_view name) {
    if (name.empty()) return "empty";
    if (name == "." || name == "..") return "a folder";
    if (name.size() > SAVE_NAME_LIMIT) return "too long";
    if (!is_valid_utf8(name)) return "not UTF-8";
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b == '/' || b == '\\') return "a separator";
        if (b < 0x20 || b == 0x7F) return "a control character";
        // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F.
        if (b == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            return "a C1 control character";
    }
    if (name.front() == '.' || name.back() == '.' || name.back() == ' ') return "a dot or space at an end";
    return {};
}

void check_sanitized(std::string_view raw) {
    const std::string name = sanitize_file_name(raw);
    FUZZ_CHECK(sanitize_file_name(name) == name, "sanitizing again changes " + name);
    if (name.empty()) return;
    const std::string fault = fault_of(name);
    FUZZ_CHECK(fault.empty(), fault + ": " + name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string url = input.ConsumeRandomLengthString(1024);
    const std::string content_type = input.ConsumeRandomLengthString(128);
    const std::string disposition = input.ConsumeRemainingBytesAsString();

    if (const auto name = content_disposition_name(disposition)) {
        FUZZ_CHECK(!name->empty() && is_valid_utf8(*name), *name);
        FUZZ_CHECK(name->find_first_of("/\\") == std::string::npos, "a folder in " + *name);
    }
    check_sanitized(disposition);
    check_sanitized(url);
    check_sanitized(last_path_segment(url));

    const std::vector<NameValue> headers = {{"Content-Type", content_type},
                                            {"Content-Disposition", disposition}};
    const std::string name = suggest_save_name(url, headers);
    const std::string fault = fault_of(name);
    FUZZ_CHECK(fault.empty(), fault + ": " + name);
    FUZZ_CHECK(sanitize_file_name(name) == name, "sanitizing again changes " + name);
    return 0;
}
