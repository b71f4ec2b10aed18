// The cookie jars' files: one per environment and one for none, owner-only, never a path of a name.
#include <gtest/gtest.h>
#include <chrono>
#include <future>
#include <set>
#include <sys/stat.h>

#include "storage/cookie_files.hpp"
#include "storage/file_store.hpp"
#include "storage_fixture.hpp"

namespace larkspan::test {
namespace {

class CookieFilesTest : public StorageTest {};

TEST_F(CookieFilesTest, OneFilePerJarInTheDataFolderOwnerOnly) {
    // Two layers come back: the outer result says whether reading worked, the inner optional
    // whether there was a file. A missing file is therefore a success that holds nothing.
    const auto none = read_cookie_file(std::nullopt);
    ASSERT_TRUE(none) << failure(none);
    EXPECT_EQ(*none, std::nullopt) << "none yet";
    // These names would collide or escape under a careless mapping: two differ only in case, two
    // contain slashes, one is not ASCII, and the empty name has to stay apart from no name at all.
    const std::optional<std::string> names[] = {
        std::nullopt, "Staging", "staging", "../../etc/passwd", "a/b", "", "Production \u2603",
    };
    std::set<std::filesystem::path> paths;
    for (const auto& name : names) {
        SCOPED_TRACE(name.value_or("<none>"));
        const auto path = cookie_file_path(name);
        // The parent must be exactly the data folder, so a slash or ".." in a name never becomes a
        // path component.
        EXPECT_EQ(path.parent_path(), data());
        // insert reports false in second when the path is already in the set, which catches two
        // names sharing one file.
        EXPECT_TRUE(paths.insert(path).second) << "a file of its own";
        const std::string text =
            "# Netscape HTTP Cookie File\na.example\tFALSE\t/\tFALSE\t0\tn\t" + name.value_or("");
        // The streamed message is evaluated only when the assertion fails, so a passing row writes
        // once.
        ASSERT_TRUE(write_cookie_file(name, text)) << failure(write_cookie_file(name, text));
        const auto read = read_cookie_file(name);
        ASSERT_TRUE(read) << failure(read);
        // The text was written without a final newline and comes back with one.
        EXPECT_EQ(*read, std::optional<std::string>(text + "\n"));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask drops the file type bits from st_mode; what is left must be read and write for
        // the owner and nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(cookie_file_path(std::nullopt).filename(), "cookies.txt");
}

// A value is often a login session: protected like the auth fields, the rest of the line readable.
TEST_F(CookieFilesTest, ValuesAreSealedAndPlainFilesStillRead) {
    // The lines cover the shapes a parser can trip on: a real comment, a cookie whose line also
    // starts with "#", a seventh field that is empty, and a line with only six fields.
    const std::string text = "# Netscape HTTP Cookie File\n"
                             "#HttpOnly_a.example\tFALSE\t/\tTRUE\t0\tsession\ts3cret-session\n"
                             "a.example\tFALSE\t/\tFALSE\t0\tempty\t\n"
                             "a.example\tFALSE\t/\tFALSE\t0\tshort\n";
    ASSERT_TRUE(write_cookie_file(std::nullopt, text));
    const std::string raw = read_file(cookie_file_path(std::nullopt));
    EXPECT_EQ(raw.find("s3cret"), std::string::npos);
    // The first six fields stay as written and only the seventh is replaced. Treating every line
    // that starts with "#" as a comment would leave this session value in plain text on disk.
    EXPECT_NE(raw.find("#HttpOnly_a.example\tFALSE\t/\tTRUE\t0\tsession\tsealed:"), std::string::npos);
    auto read = read_cookie_file(std::nullopt);
    ASSERT_TRUE(read && *read);
    // The comparison is exact, so the comment, the empty value and the six-field line must all
    // survive the round trip unchanged.
    EXPECT_EQ(**read, text);

    // A file as curl writes it, and a value sealed under no key of ours (that cookie alone is lost).
    write_file(cookie_file_path(std::nullopt), "a.example\tFALSE\t/\tFALSE\t0\tplain\tv\n"
                                               "a.example\tFALSE\t/\tFALSE\t0\tforged\tsealed:AAAA\n");
    read = read_cookie_file(std::nullopt);
    ASSERT_TRUE(read && *read);
    // The plain value passes through as it is. The line that cannot be unsealed is dropped whole,
    // without failing the read or handing its sealed text on as a value, and no header line is
    // added.
    EXPECT_EQ(**read, "a.example\tFALSE\t/\tFALSE\t0\tplain\tv\n");
    EXPECT_EQ(cookie_file_path("Staging"), cookie_file_path("Staging")) << "found again";
}

// An environment's jar follows its renames and goes with its deletion; each step is one rename or
// unlink under the files' locks, and a failure says why.
TEST_F(CookieFilesTest, AJarFileMovesWithItsEnvironmentAndGoesWithIt) {
    const std::string text = "# Netscape HTTP Cookie File\na.example\tFALSE\t/\tFALSE\t0\tsession\tkept\n";
    ASSERT_TRUE(write_cookie_file(std::string("Old"), text));
    // The target already has a jar, so the move must replace it rather than refuse or merge the
    // two.
    ASSERT_TRUE(write_cookie_file(std::string("New"), "# Netscape HTTP Cookie File\nstale\tFALSE\t/\tFALSE\t0\tn\tv\n"));
    const auto moved = move_cookie_file(std::string("Old"), std::string("New"));
    ASSERT_TRUE(moved) << failure(moved);
    EXPECT_FALSE(std::filesystem::exists(cookie_file_path(std::string("Old"))));
    auto read = read_cookie_file(std::string("New"));
    ASSERT_TRUE(read && *read) << failure(read);
    // The sealed value still opens under the new name, so sealing must not depend on the name or
    // path of the file.
    EXPECT_EQ(**read, text) << "the old name's cookies, not the stale file's";
    struct stat info {};
    ASSERT_EQ(::stat(cookie_file_path(std::string("New")).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Into and out of the jar of no environment, and onto itself.
    ASSERT_TRUE(move_cookie_file(std::string("New"), std::nullopt));
    ASSERT_TRUE(move_cookie_file(std::nullopt, std::string("Back")));
    // A move onto itself must leave the jar alone; clearing the target first would delete the only
    // copy.
    ASSERT_TRUE(move_cookie_file(std::string("Back"), std::string("Back")));
    read = read_cookie_file(std::string("Back"));
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(**read, text);

    // Nothing to move: the new name starts empty rather than with another's leftover file.
    ASSERT_TRUE(write_cookie_file(std::string("Taken"), text));
    // A source without a file still succeeds, but it removes the target's jar.
    ASSERT_TRUE(move_cookie_file(std::string("Never had cookies"), std::string("Taken")));
    EXPECT_FALSE(std::filesystem::exists(cookie_file_path(std::string("Taken"))));

    ASSERT_TRUE(remove_cookie_file(std::string("Back")));
    EXPECT_FALSE(std::filesystem::exists(cookie_file_path(std::string("Back"))));
    // Removal can be repeated: the second call finds no file and still reports success.
    const auto again = remove_cookie_file(std::string("Back"));
    EXPECT_TRUE(again) << failure(again) << ": no file is no failure";
}

TEST_F(CookieFilesTest, MovingOrRemovingWithoutADataFolderIsNothingToDo) {
    // This guards the premise, since the last check means something only if the folder was absent
    // at the start.
    ASSERT_FALSE(std::filesystem::exists(data()));
    EXPECT_TRUE(move_cookie_file(std::string("A"), std::string("B")));
    EXPECT_TRUE(remove_cookie_file(std::string("A")));
    EXPECT_FALSE(std::filesystem::exists(data())) << "not made for nothing";
}

TEST_F(CookieFilesTest, AFailedMoveOrRemovalSaysWhyAndKeepsTheFile) {
    const std::string text = "# Netscape HTTP Cookie File\na.example\tFALSE\t/\tFALSE\t0\tn\tv\n";
    ASSERT_TRUE(write_cookie_file(std::string("Mine"), text));
    // Something that is no file stands where the jar should go.
    std::filesystem::create_directories(cookie_file_path(std::string("Blocked")) / "inside");
    const auto moved = move_cookie_file(std::string("Mine"), std::string("Blocked"));
    // Error 21 is EISDIR on Linux, which rename gives when a plain file would replace a directory,
    // and unlink gives for a directory.
    EXPECT_EQ(failure(moved), "Is a directory (os error 21)");
    // A rename that fails leaves its source in place, so the cookies are still found under the old
    // name.
    EXPECT_TRUE(std::filesystem::exists(cookie_file_path(std::string("Mine"))));
    const auto removed = remove_cookie_file(std::string("Blocked"));
    EXPECT_EQ(failure(removed), "Is a directory (os error 21)");
}

TEST_F(CookieFilesTest, AMoveWaitsForTheLockOfEitherFile) {
    ASSERT_TRUE(write_cookie_file(std::string("From"), "# Netscape HTTP Cookie File\n"));
    for (const char* held_name : {"From", "To"}) {
        SCOPED_TRACE(held_name);
        // The first round takes the jar from "From" to "To" and the second takes it back, so both
        // rounds have a file to move.
        const std::string from = held_name == std::string("From") ? "From" : "To";
        const std::string to = from == "From" ? "To" : "From";
        auto held = storage::lock_exclusive(cookie_file_path(std::string(held_name)));
        ASSERT_TRUE(held) << failure(held);
        // launch::async forces a thread of its own; a deferred call would not start until get, and
        // wait_for would not report a timeout. The captured names outlive the thread because get
        // joins it within the same round.
        auto move = std::async(std::launch::async, [&] { return move_cookie_file(from, to); });
        // This has to be an EXPECT. An ASSERT would return early and destroy move before held, and
        // the future's destructor would wait for a thread that is itself waiting for the lock.
        EXPECT_EQ(move.wait_for(std::chrono::milliseconds(150)), std::future_status::timeout)
            << "moved while another held the lock";
        // The lock has to be given up before get, or both sides would wait for each other forever.
        held->reset();
        const auto done = move.get();
        EXPECT_TRUE(done) << failure(done);
        EXPECT_TRUE(std::filesystem::exists(cookie_file_path(to)));
    }
}

} // namespace
} // namespace larkspan::test
