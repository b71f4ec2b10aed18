// environments.json, settings.json and open_tabs.json as a hand edit or a damaged file may leave
// them, each read by its own reader. What reads writes and reads back equal (and writes a second
// time the same when it holds no protected secret); what does not read says where.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "storage/environments.hpp"
#include "storage/open_tabs.hpp"
#include "storage/settings.hpp"

using namespace larkspan;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::use_private_folders(); // protected secrets use a throwaway key
    return 0;
}

namespace {

bool has_secret(const Environments& environments) {
    for (const auto& environment : environments.list)
        for (const auto& variable : environment.variables)
            if (variable.secret && !variable.value.empty()) return true;
    return false;
}

bool has_secret(const RequestSettings& settings) {
    return settings.proxy_url.find('@') != std::string::npos;
}

bool has_secret(const OpenTabs& tabs) {
    for (const auto& tab : tabs.tabs) {
        const Auth& auth = tab.entry.auth;
        if (!auth.password.empty() || !auth.token.empty() || !auth.value.empty()) return true;
    }
    return false;
}

template <typename Record, typename Read, typename Write>
void check(std::string_view text, Read read, Write write, const char* file) {
    auto record = read(text);
    if (!record) {
        FUZZ_CHECK(fuzz::ends_with_position(record.error()), std::string(file) + ": " + record.error());
        return;
    }
    auto written = write(*record);
    FUZZ_CHECK(written.has_value(), std::string(file) + ": " + written.error());
    FUZZ_CHECK(!written->empty() && written->back() == '}', *written);

    auto again = read(*written);
    FUZZ_CHECK(again.has_value(), again.error() + "\nwritten: " + *written);
    FUZZ_CHECK(*again == *record, std::string(file) + " reads back otherwise: " + *written);
    if (!has_secret(*record)) {
        auto rewritten = write(*again);
        FUZZ_CHECK(rewritten.has_value() && *rewritten == *written, "written: " + *written);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check<Environments>(
        text, [](std::string_view t) { return environments_from_json(t); },
        [](const Environments& e) { return environments_to_json(e); }, "environments.json");
    check<RequestSettings>(
        text, [](std::string_view t) { return settings_from_json(t); },
        [](const RequestSettings& s) { return settings_to_json(s); }, "settings.json");
    check<OpenTabs>(
        text, [](std::string_view t) { return open_tabs_from_json(t); },
        [](const OpenTabs& t) { return open_tabs_to_json(t); }, "open_tabs.json");
    return 0;
}
