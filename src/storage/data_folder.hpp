#pragma once
// Where the program keeps its data, and the one-time move of the legacy folder.
#include <expected>
#include <filesystem>
#include <string>

namespace larkspan {

// The base folder joined with "Larkspan" ("Larkspan-<uid>" in the temporary folder); looked up
// afresh at every call, never created here.
[[nodiscard]] std::filesystem::path data_dir();

// Checks a folder before a file in it is read or written, first making it with every missing
// parent (each 0700) when `make`: a folder of another user, or a link that another user (not the
// administrator) made, is refused with a message that says why and what to do; the user's own
// folder with a looser mode is tightened to 0700. False when it does not exist and `make` is not set.
[[nodiscard]] std::expected<bool, std::string> ready_data_folder(const std::filesystem::path& folder,
                                                                 bool make);

// Moves the legacy "Quillmere" folder to the data folder when only the legacy one exists.
// Writes one stderr line on failure; never stops start-up.
void migrate_legacy_folder();

} // namespace larkspan
