// One line of the history log, as a hand edit or a damaged file may leave it. A line that reads
// must write as one line and read back as the same entry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "model/json.hpp"

using namespace larkspan;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::use_private_folders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto entry = history_entry_from_json(text);
    if (!entry) {
        FUZZ_CHECK(fuzz::ends_with_position(entry.error()), entry.error());
        return 0;
    }
    auto line = history_entry_to_json(*entry);
    FUZZ_CHECK(line.has_value(), line.error());
    FUZZ_CHECK(line->find('\n') == std::string::npos && line->find('\r') == std::string::npos, *line);

    auto again = history_entry_from_json(*line);
    FUZZ_CHECK(again.has_value(), again.error() + "\nwritten: " + *line);
    FUZZ_CHECK(*again == *entry, "written: " + *line);

    // Without secrets (whose protected form is new each time) writing is a pure function.
    const Auth& auth = entry->auth;
    if (auth.password.empty() && auth.token.empty() && auth.value.empty()) {
        auto rewritten = history_entry_to_json(*again);
        FUZZ_CHECK(rewritten.has_value() && *rewritten == *line, "written: " + *line);
    }
    return 0;
}
