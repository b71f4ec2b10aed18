// The whole favorites file, as a hand edit or a damaged file may leave it. A list that reads must
// write in the indented form and read back as the same list.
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

namespace {

bool has_secret(const std::vector<Favorite>& favorites) {
    for (const auto& favorite : favorites) {
        const Auth& auth = favorite.entry.auth;
        if (!auth.password.empty() || !auth.token.empty() || !auth.value.empty()) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto favorites = favorites_from_json(text);
    if (!favorites) {
        FUZZ_CHECK(fuzz::ends_with_position(favorites.error()), favorites.error());
        return 0;
    }
    auto file = favorites_to_json(*favorites);
    FUZZ_CHECK(file.has_value(), file.error());
    FUZZ_CHECK(!file->empty() && file->back() == ']', *file);
    FUZZ_CHECK(!favorites->empty() || *file == "[]", *file);

    auto again = favorites_from_json(*file);
    FUZZ_CHECK(again.has_value(), again.error() + "\nwritten: " + *file);
    FUZZ_CHECK(*again == *favorites, "written: " + *file);

    if (!has_secret(*favorites)) {
        auto rewritten = favorites_to_json(*again);
        FUZZ_CHECK(rewritten.has_value() && *rewritten == *file, "written: " + *file);
    }
    return 0;
}
