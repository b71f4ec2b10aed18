#pragma once
// The per-user folders the program keeps its files under. Qt-free.
#include <filesystem>
#include <string_view>

namespace larkspan::platform {

// The folder of the application `name` in the base of per-user application data: LOCALAPPDATA when
// set (used unchanged), else XDG_DATA_HOME, else ~/.local/share. Without any of them it is in the
// temporary folder, which every user shares, and carries the user's id ("Larkspan-1000"), so that
// the name this user looks for is not one that any user would look for. Looked up afresh at every
// call; nothing is created or checked.
[[nodiscard]] std::filesystem::path app_data_folder(std::string_view name);

// The temporary folder's form of it, whatever the environment: for tests and messages.
[[nodiscard]] std::filesystem::path temporary_app_data_folder(std::string_view name);

} // namespace larkspan::platform
