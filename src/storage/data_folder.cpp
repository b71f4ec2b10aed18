#include "storage/data_folder.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/try.hpp"
#include "platform/user_folders.hpp"
#include "storage/file_io.hpp"

namespace larkspan {

namespace {

// Where to go from a refused folder, said once for every refusal.
std::string refusal_remedy(const std::filesystem::path& folder) {
    return "; move it away and Larkspan makes a new one, or set LOCALAPPDATA to a folder of your own (" +
           storage::display_path(folder) + ")";
}

} // namespace

std::filesystem::path data_dir() {
    return platform::app_data_folder("Larkspan");
}

std::expected<bool, std::string> ready_data_folder(const std::filesystem::path& folder, bool make) {
    const auto shown = storage::display_path(folder);
    const uid_t own = ::geteuid();
    struct stat link {};
    int found = ::lstat(folder.c_str(), &link);
    // Anything but a plain folder goes through the making, which gives a file in the way its error.
    if (make && (found != 0 || !S_ISDIR(link.st_mode))) {
        TRY(storage::create_private_folders(folder));
        found = ::lstat(folder.c_str(), &link);
    }
    if (found != 0) {
        if (errno == ENOENT && !make) return false;
        return std::unexpected(storage::os_error_text(errno));
    }
    // A link is followed only when it is the user's own (or the administrator's): one that another
    // user planted in a shared folder would lead this user's files wherever that user chose.
    if (S_ISLNK(link.st_mode) && link.st_uid != own && link.st_uid != 0)
        return std::unexpected("bad owner of the data folder " + shown + ": it is a link made by user " +
                               std::to_string(link.st_uid) + ", not by you (user " + std::to_string(own) +
                               ")" + refusal_remedy(folder));
    auto opened = storage::open_fd(folder, O_RDONLY | O_DIRECTORY);
    if (!opened) {
        if (opened.error() == ENOENT && !make) return false;
        return std::unexpected(storage::os_error_text(opened.error()));
    }
    struct stat status {};
    if (::fstat(opened->get().fd, &status) != 0) return std::unexpected(storage::os_error_text(errno));
    // Another user's folder may hold files made to be read as this user's, and that user can
    // replace any file in it at any time.
    if (status.st_uid != own)
        return std::unexpected("bad owner of the data folder " + shown + ": it belongs to user " +
                               std::to_string(status.st_uid) + ", not to you (user " + std::to_string(own) +
                               ")" + refusal_remedy(folder));
    if ((status.st_mode & 077) != 0 && ::fchmod(opened->get().fd, 0700) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        return std::unexpected("bad permissions " + std::string(mode) + " on the data folder " + shown +
                               ": it must be yours alone, and making it so failed: " +
                               storage::os_error_text(errno) + "; fix it with chmod 700 " + shown);
    }
    return true;
}

void migrate_legacy_folder() {
    const auto legacy = platform::app_data_folder("Quillmere");
    const auto data = data_dir();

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
