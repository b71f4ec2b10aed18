#pragma once
// Where the program keeps its data, and the one-time move of the legacy folder.
#include <filesystem>

namespace larkspan {

// The base folder joined with "Larkspan"; looked up afresh at every call, never created here.
[[nodiscard]] std::filesystem::path data_dir();

// Moves the legacy "Quillmere" folder to the data folder when only the legacy one exists.
// Writes one stderr line on failure; never stops start-up.
void migrate_legacy_folder();

} // namespace larkspan
