#include "storage/favorites.hpp"

#include <algorithm>
#include <mutex>
#include <unistd.h>

#include "model/json.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"
#include "storage/data_folder.hpp"
#include "storage/file_io.hpp"
#include "storage/file_store.hpp"

namespace larkspan {
namespace {

// Guards each read-modify-write of the favorites file within the process; the lock file guards it
// between processes.
std::mutex favorites_lock;

// The name the file's temporary companion had before temporary names were unique; one may be
// left from an older version's interrupted write.
std::filesystem::path fixed_temporary_path(const std::filesystem::path& path) {
    auto temporary = path;
    temporary.replace_extension("json.tmp");
    return temporary;
}

// Reads, changes and replaces the file under the lock between processes.
template <class Change> [[nodiscard]] std::expected<void, std::string> update_favorites(Change change) {
    std::lock_guard hold(favorites_lock);
    const auto path = favorites_path();
    if (auto made = ready_data_folder(path.parent_path(), true); !made) {
        // The read's failure is the one to tell, as when the file is read before anything is made.
        TRY(read_favorites(path));
        return std::unexpected(std::move(made).error());
    }
    const storage::FileLock lock = TRY(storage::lock_exclusive(path));
    // A file that does not read is never written over: the user may still repair it.
    auto favorites = TRY(read_favorites(path));
    change(favorites);
    return write_favorites(path, favorites);
}

} // namespace

std::filesystem::path favorites_path() {
    return data_dir() / "favorites.json";
}

std::expected<std::vector<Favorite>, std::string> read_favorites(const std::filesystem::path& path) {
    if (!TRY(ready_data_folder(path.parent_path(), false))) return std::vector<Favorite>{};
    const auto read = TRY(storage::read_whole_file(path));
    if (!read) return std::vector<Favorite>{};
    const std::string& text = *read;
    if (!is_valid_utf8(text)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
    if (trim_white_space(text).empty()) return std::vector<Favorite>{};
    auto favorites = favorites_from_json(text);
    if (!favorites) return std::unexpected(storage::display_path(path) + " is damaged: " + favorites.error());
    return std::move(*favorites);
}

std::expected<void, std::string> write_favorites(const std::filesystem::path& path,
                                                 const std::vector<Favorite>& favorites) {
    TRY(ready_data_folder(path.parent_path(), true));
    const std::string text = TRY(favorites_to_json(favorites));
    TRY(storage::replace_file(path, text));
    // Gone once the new content is in place; one that stays does no harm to reading.
    (void)::unlink(fixed_temporary_path(path).c_str());
    return {};
}

std::expected<std::vector<Favorite>, std::string> load_favorites() {
    std::lock_guard hold(favorites_lock);
    return read_favorites(favorites_path());
}

std::expected<void, std::string> add_favorite(const Favorite& favorite) {
    return update_favorites([&favorite](std::vector<Favorite>& favorites) {
        std::erase_if(favorites, [&favorite](const Favorite& kept) { return kept.name == favorite.name; });
        favorites.insert(favorites.begin(), favorite);
    });
}

std::expected<void, std::string> delete_favorite(const Favorite& favorite) {
    return update_favorites(
        [&favorite](std::vector<Favorite>& favorites) { std::erase(favorites, favorite); });
}

} // namespace larkspan
