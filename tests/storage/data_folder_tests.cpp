#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/json.hpp"
#include "storage/data_folder.hpp"
#include "storage/favorites.hpp"
#include "storage/file_io.hpp"
#include "storage/history.hpp"
#include "storage_fixture.hpp"

namespace larkspan::test {
namespace {

using DataFolderTest = StorageTest;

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

} // namespace
} // namespace larkspan::test
