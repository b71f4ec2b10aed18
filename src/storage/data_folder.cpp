#include "storage/data_folder.hpp"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "platform/user_folders.hpp"
#include "storage/file_io.hpp"

namespace larkspan {

std::filesystem::path data_dir() {
    return platform::app_data_base() / "Larkspan";
}

void migrate_legacy_folder() {
    const auto base = platform::app_data_base();
    const auto legacy = base / "Quillmere";
    const auto data = base / "Larkspan";

    // Anything at the data folder's name, followed through links, wins; so does a failure to ask,
    // which only lets the migration go on.
    struct stat status {};
    if (::stat(data.c_str(), &status) == 0) return;
    if (::stat(legacy.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;

    if (::rename(legacy.c_str(), data.c_str()) == 0) return;
    const int error = errno;
    const std::string line = "could not move " + storage::display_path(legacy) + " to " +
                             storage::display_path(data) + ": " + storage::os_error_text(error) + "\n";
    (void)std::fwrite(line.data(), 1, line.size(), stderr); // nowhere else to report to
    (void)std::fflush(stderr);
}

} // namespace larkspan
