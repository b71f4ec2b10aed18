#pragma once
// The per-user folders the program keeps its files under. Qt-free.
#include <filesystem>

namespace larkspan::platform {

// The base of per-user application data: LOCALAPPDATA when set (used unchanged), else
// XDG_DATA_HOME, else ~/.local/share, else the temporary folder. Looked up afresh at every call;
// nothing is created or checked.
[[nodiscard]] std::filesystem::path app_data_base();

} // namespace larkspan::platform
