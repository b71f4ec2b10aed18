// The cookie jars' files: one per environment and one for none, owner-only, never a path of a name.
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

#include "storage/cookie_files.hpp"
#include "storage_fixture.hpp"

namespace larkspan::test {
namespace {

class CookieFilesTest : public StorageTest {};

TEST_F(CookieFilesTest, OneFilePerJarInTheDataFolderOwnerOnly) {
    const auto none = read_cookie_file(std::nullopt);
    ASSERT_TRUE(none) << failure(none);
    EXPECT_EQ(*none, std::nullopt) << "none yet";
    const std::optional<std::string> names[] = {
        std::nullopt, "Staging", "staging", "../../etc/passwd", "a/b", "", "Production \u2603",
    };
    std::set<std::filesystem::path> paths;
    for (const auto& name : names) {
        SCOPED_TRACE(name.value_or("<none>"));
        const auto path = cookie_file_path(name);
        EXPECT_EQ(path.parent_path(), data());
        EXPECT_TRUE(paths.insert(path).second) << "a file of its own";
        const std::string text =
            "# Netscape HTTP Cookie File\na.example\tFALSE\t/\tFALSE\t0\tn\t" + name.value_or("");
        ASSERT_TRUE(write_cookie_file(name, text)) << failure(write_cookie_file(name, text));
        const auto read = read_cookie_file(name);
        ASSERT_TRUE(read) << failure(read);
        EXPECT_EQ(*read, std::optional<std::string>(text + "\n"));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(cookie_file_path(std::nullopt).filename(), "cookies.txt");
}

// A value is often a login session: protected like the auth fields, the rest of the line readable.
TEST_F(CookieFilesTest, ValuesAreSealedAndPlainFilesStillRead) {
    const std::string text = "# Netscape HTTP Cookie File\n"
                             "#HttpOnly_a.example\tFALSE\t/\tTRUE\t0\tsession\ts3cret-session\n"
                             "a.example\tFALSE\t/\tFALSE\t0\tempty\t\n"
                             "a.example\tFALSE\t/\tFALSE\t0\tshort\n";
    ASSERT_TRUE(write_cookie_file(std::nullopt, text));
    const std::string raw = read_file(cookie_file_path(std::nullopt));
    EXPECT_EQ(raw.find("s3cret"), std::string::npos);
    EXPECT_NE(raw.find("#HttpOnly_a.example\tFALSE\t/\tTRUE\t0\tsession\tsealed:"), std::string::npos);
    auto read = read_cookie_file(std::nullopt);
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(**read, text);

    // A file as curl writes it, and a value sealed under no key of ours (that cookie alone is lost).
    write_file(cookie_file_path(std::nullopt), "a.example\tFALSE\t/\tFALSE\t0\tplain\tv\n"
                                               "a.example\tFALSE\t/\tFALSE\t0\tforged\tsealed:AAAA\n");
    read = read_cookie_file(std::nullopt);
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(**read, "a.example\tFALSE\t/\tFALSE\t0\tplain\tv\n");
    EXPECT_EQ(cookie_file_path("Staging"), cookie_file_path("Staging")) << "found again";
}

} // namespace
} // namespace larkspan::test
