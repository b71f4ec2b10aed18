#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/json.hpp"
#include "platform/user_folders.hpp"
#include "storage/data_folder.hpp"
#include "storage/favorites.hpp"
#include "storage/file_io.hpp"
#include "storage/history.hpp"
#include "storage_fixture.hpp"

namespace larkspan::test {
namespace {

using DataFolderTest = StorageTest;

std::string line_of(const HistoryEntry& e) {
    return history_entry_to_json(e).value_or("");
}

std::string system_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

TEST_F(DataFolderTest, BaseFollowsTheEnvironmentInItsOrder) {
    ::setenv("LOCALAPPDATA", "relative/odd name/", 1);
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(data_dir(), std::filesystem::path("relative/odd name/Larkspan"));

    ::unsetenv("LOCALAPPDATA");
    EXPECT_EQ(data_dir(), std::filesystem::path("/xdg/data/Larkspan"));

    // A relative XDG_DATA_HOME is invalid and ignored; so is an empty one.
    for (const char* ignored : {"relative/xdg", ""}) {
        ::setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(data_dir(), root / "home" / ".local" / "share" / "Larkspan") << ignored;
    }

    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    const auto fallback = data_dir();
    EXPECT_TRUE(fallback.is_absolute()) << fallback;
    EXPECT_EQ(fallback.filename(), "Larkspan");
    ::setenv("LOCALAPPDATA", base.c_str(), 1);
}

TEST_F(DataFolderTest, OnlyTheLegacyFolderIsMovedAndItsFilesAreUsed) {
    const std::string line = history_entry_to_json(entry(7)).value_or("");
    write_file(base / "Quillmere" / "history.jsonl", line + "\n");
    write_file(base / "Quillmere" / "favorites.json", "[]");
    ::testing::internal::CaptureStderr();
    migrate_legacy_folder();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(base / "Quillmere"));
    EXPECT_EQ(read_file(data() / "favorites.json"), "[]");
    const auto history = load_history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0], entry(7));
}

TEST_F(DataFolderTest, NothingIsMovedWhenTheDataNameIsTakenOrTheLegacyIsNoFolder) {
    struct Case {
        const char* name;
        bool legacy_folder;
        bool data_folder;
        bool data_file;
    };
    for (const Case& c :
         {Case{"both folders", true, true, false}, Case{"plain file Quillmere", false, false, false},
          Case{"plain file Larkspan", true, false, true}}) {
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base);
        if (c.legacy_folder)
            write_file(base / "Quillmere" / "history.jsonl", "legacy\n");
        else
            write_file(base / "Quillmere", "a plain file");
        if (c.data_folder) write_file(data() / "history.jsonl", "current\n");
        if (c.data_file) write_file(data(), "a plain file");

        ::testing::internal::CaptureStderr();
        migrate_legacy_folder();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
        const auto legacy_file = c.legacy_folder ? base / "Quillmere" / "history.jsonl" : base / "Quillmere";
        EXPECT_EQ(read_file(legacy_file), c.legacy_folder ? "legacy\n" : "a plain file") << c.name;
        if (c.data_folder) {
            EXPECT_EQ(read_file(data() / "history.jsonl"), "current\n") << c.name;
        }
        if (c.data_file) {
            EXPECT_EQ(read_file(data()), "a plain file") << c.name;
        }
        if (!c.data_folder && !c.data_file) {
            EXPECT_FALSE(std::filesystem::exists(data())) << c.name;
        }
    }
}

TEST_F(DataFolderTest, AFailedMoveWritesOneLineAndChangesNothing) {
    // A link to nowhere does not count as an existing data folder, and a folder cannot replace it.
    write_file(base / "Quillmere" / "history.jsonl", "legacy\n");
    std::filesystem::create_symlink(root / "nowhere", data());
    ::testing::internal::CaptureStderr();
    migrate_legacy_folder();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "could not move " + (base / "Quillmere").string() +
                                                            " to " + data().string() + ": " +
                                                            system_text(ENOTDIR) + "\n");
    EXPECT_EQ(read_file(base / "Quillmere" / "history.jsonl"), "legacy\n");
}

TEST_F(DataFolderTest, APlainFileNamedLarkspanMakesWritesFailWithTheSystemsText) {
    write_file(data(), "not a folder");
    EXPECT_EQ(failure(append_history(entry(1))), system_text(EEXIST));
    EXPECT_EQ(failure(write_favorites(favorites_path(), {favorite("Orders", 1)})), system_text(EEXIST));
    // The add reads first, and reading under a file is a failure of its own.
    EXPECT_EQ(failure(add_favorite(favorite("Orders", 1))), system_text(ENOTDIR));
    EXPECT_EQ(failure(load_favorites()), system_text(ENOTDIR));
    EXPECT_TRUE(load_history().empty());
    EXPECT_EQ(read_file(data()), "not a folder");
}

TEST_F(DataFolderTest, FolderAndFilesAreTheOwnersAloneWhateverTheUmask) {
    auto mode = [](const std::filesystem::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    };
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        std::filesystem::remove_all(base);
        const mode_t previous = ::umask(mask);
        const auto appended = append_history(entry(1));
        const auto added = add_favorite(favorite("Orders", 1));
        ::umask(previous);
        ASSERT_EQ(failure(appended), "<success>");
        ASSERT_EQ(failure(added), "<success>");
        EXPECT_EQ(mode(base), 0700u) << mask;
        EXPECT_EQ(mode(data()), 0700u) << mask;
        EXPECT_EQ(mode(history_path()), 0600u) << mask;
        EXPECT_EQ(mode(favorites_path()), 0600u) << mask;
    }

    // A leftover temporary file of another mode must not hand its mode to favorites.json.
    write_file(data() / "favorites.json.tmp", "leftover");
    ::chmod((data() / "favorites.json.tmp").c_str(), 0644);
    ASSERT_EQ(failure(add_favorite(favorite("Users", 2))), "<success>");
    EXPECT_EQ(mode(favorites_path()), 0600u);
}

mode_t mode_of(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST_F(DataFolderTest, LinksInTheDataFolderAreNeverFollowedAndTheirTargetsKeepTheirBytes) {
    struct Case {
        const char* name;
        std::string link;   // in the data folder
        bool target_exists; // a link to nowhere would make its target
    };
    const std::vector<Case> cases = {
        {"history log to a file of the user's", "history.jsonl", true},
        {"history log to nowhere", "history.jsonl", false},
        {"favorites file to a file of the user's", "favorites.json", true},
        {"the history lock file", "history.jsonl.lock", false},
        {"the favorites lock file", "favorites.json.lock", false},
    };
    const std::string kept = "[]";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(base);
        std::filesystem::remove_all(root / "elsewhere");
        std::filesystem::create_directories(data());
        std::filesystem::create_directories(root / "elsewhere");
        const auto target = root / "elsewhere" / "target";
        if (c.target_exists) write_file(target, kept);
        std::filesystem::create_symlink(target, data() / c.link);
        const std::string refused = (data() / c.link).string() +
                                    " is a symbolic link, and links are not followed in the data folder: "
                                    "put the file itself there (os error 40)";

        const bool history = c.link.starts_with("history");
        if (history) {
            EXPECT_EQ(failure(append_history(entry(1))), refused);
            EXPECT_TRUE(load_history().empty());
        } else {
            EXPECT_EQ(failure(add_favorite(favorite("Orders", 1))), refused);
            EXPECT_EQ(failure(delete_favorite(favorite("Orders", 1))), refused);
            if (!c.link.ends_with(".lock")) {
                EXPECT_EQ(failure(load_favorites()), refused);
            }
        }
        if (c.target_exists) {
            EXPECT_EQ(read_file(target), kept);
        } else {
            EXPECT_FALSE(std::filesystem::exists(target));
        }
        EXPECT_TRUE(std::filesystem::is_symlink(data() / c.link));
    }
}

TEST_F(DataFolderTest, AFolderOfAnotherUserIsRefusedSayingWhyAndHowToFixIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a folder of another user takes root";
    constexpr uid_t OTHER = 65534;
    const std::string remedy = "; move it away and Larkspan makes a new one, or set LOCALAPPDATA to a "
                               "folder of your own (" +
                               data().string() + ")";
    const std::string owned_by_other = "bad owner of the data folder " + data().string() +
                                       ": it belongs to user 65534, not to you (user 0)" + remedy;
    struct Case {
        const char* name;
        mode_t mode;
        bool as_link; // the data folder is another user's link to a folder of this user's
        std::string message;
    };
    const std::vector<Case> cases = {
        {"the other user's folder", 0700, false, owned_by_other},
        {"the other user's folder, writable by all", 0777, false, owned_by_other},
        {"the other user's link to a folder of ours", 0700, true,
         "bad owner of the data folder " + data().string() +
             ": it is a link made by user 65534, not by you (user 0)" + remedy},
    };
    const std::string planted = line_of(entry(99));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(base);
        std::filesystem::remove_all(root / "ours");
        std::filesystem::create_directories(base);
        const auto folder = c.as_link ? root / "ours" : data();
        write_file(folder / "history.jsonl", planted + "\n");
        write_file(folder / "favorites.json", "[]");
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.as_link) {
            std::filesystem::create_symlink(folder, data());
            ASSERT_EQ(::lchown(data().c_str(), OTHER, OTHER), 0);
        } else {
            ASSERT_EQ(::chown(folder.c_str(), OTHER, OTHER), 0);
        }

        EXPECT_EQ(failure(append_history(entry(1))), c.message);
        EXPECT_EQ(failure(add_favorite(favorite("Orders", 1))), c.message);
        EXPECT_EQ(failure(load_favorites()), c.message);
        EXPECT_EQ(failure(clear_history()), c.message);
        EXPECT_TRUE(load_history().empty());
        EXPECT_EQ(read_file(folder / "history.jsonl"), planted + "\n");
        EXPECT_EQ(read_file(folder / "favorites.json"), "[]");
        EXPECT_EQ(mode_of(folder), c.mode);
    }
}

TEST_F(DataFolderTest, TheUsersOwnFolderWithALooserModeIsTightenedAndTheirLinkIsFollowed) {
    for (const mode_t loose : {mode_t{0777}, mode_t{0755}, mode_t{0710}, mode_t{0701}}) {
        SCOPED_TRACE(loose);
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(data());
        ASSERT_EQ(::chmod(data().c_str(), loose), 0);
        ASSERT_EQ(failure(append_history(entry(1))), "<success>");
        EXPECT_EQ(mode_of(data()), 0700u);
        ASSERT_EQ(::chmod(data().c_str(), loose), 0);
        EXPECT_EQ(load_history().size(), 1u);
        EXPECT_EQ(mode_of(data()), 0700u);
    }

    // A data folder that the user moved elsewhere and linked back to.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    std::filesystem::create_directories(root / "moved");
    std::filesystem::create_symlink(root / "moved", data());
    ASSERT_EQ(failure(append_history(entry(2))), "<success>");
    ASSERT_EQ(failure(add_favorite(favorite("Orders", 2))), "<success>");
    EXPECT_EQ(read_file(root / "moved" / "history.jsonl"), line_of(entry(2)) + "\n");
    EXPECT_EQ(mode_of(root / "moved"), 0700u);
}

#ifndef LARKSPAN_BEFORE_THE_FIX
TEST_F(DataFolderTest, TheTemporaryFallbackIsAFolderOfThisUserAlone) {
    const char* was = std::getenv("TMPDIR");
    const std::string previous_tmpdir = was != nullptr ? was : "";
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
    std::filesystem::create_directories(root / "tmp");
    ::chmod((root / "tmp").c_str(), 01777);
    const auto folder = platform::temporary_app_data_folder("Larkspan");
    const mode_t previous = ::umask(0);
    const auto ready = ready_data_folder(folder, true);
    ::umask(previous);
    if (was != nullptr)
        ::setenv("TMPDIR", previous_tmpdir.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(folder, root / "tmp" / ("Larkspan-" + std::to_string(::geteuid())));
    ASSERT_EQ(failure(ready), "<success>");
    EXPECT_EQ(mode_of(folder), 0700u);
}
#endif

} // namespace
} // namespace larkspan::test
