#pragma once
// The favorites file: favorites.json in the data folder, one indented array, newest first,
// replaced whole through a temporary file of unique name beside it, under favorites.json.lock.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "model/records.hpp"

namespace larkspan {

// data_dir() / "favorites.json".
[[nodiscard]] std::filesystem::path favorites_path();

[[nodiscard]] std::expected<std::vector<Favorite>, std::string> load_favorites();
// Replaces any favorite of the same name (exact comparison) and puts the new one first.
[[nodiscard]] std::expected<void, std::string> add_favorite(const Favorite& favorite);
// Removes every favorite equal to the given one in all fields.
[[nodiscard]] std::expected<void, std::string> delete_favorite(const Favorite& favorite);

// Without the lock; callers hold it.
[[nodiscard]] std::expected<std::vector<Favorite>, std::string>
read_favorites(const std::filesystem::path& path);
[[nodiscard]] std::expected<void, std::string> write_favorites(const std::filesystem::path& path,
                                                               const std::vector<Favorite>& favorites);

} // namespace larkspan
