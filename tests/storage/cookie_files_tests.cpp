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
        EXPECT_EQ(*read, std::optional<std::string>(text));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(cookie_file_path(std::nullopt).filename(), "cookies.txt");
    EXPECT_EQ(cookie_file_path("Staging"), cookie_file_path("Staging")) << "found again";
}

} // namespace
} // namespace larkspan::test
