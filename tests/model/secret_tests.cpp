/*
 * Checks that the password, token and API key value of a stored request go into JSON as sealed
 * Base64 and come back as typed. The tests work at two levels: through the history and favorites
 * JSON functions, and directly through the platform calls that seal, open and locate the key file.
 * The key file is found through XDG_CONFIG_HOME and made on the first sealing, so tests steer it
 * by changing that variable or preparing files under the fixture's folder. The last test covers
 * the strict Base64 coder that the stored form rests on.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>

#include "model/base64.hpp"
#include "model/json.hpp"
#include "platform/data_protection.hpp"
#include "support/temp_environment.hpp"

using namespace larkspan;
using namespace std::string_view_literals;
namespace fs = std::filesystem;

namespace {

// Each test gets its own configuration folder, hence its own key.
class Secrets : public test::TempEnvironmentTest {
  protected:
    Secrets() : TempEnvironmentTest("larkspan-secrets") {}
    // XDG_CONFIG_HOME: the key file's folder.
    const fs::path folder_ = environment().config();
};

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // st_mode also carries the file type, so the mask leaves just the permission bits to compare
    // with values such as 0600.
    return info.st_mode & 0777;
}

// Fills all three secret fields although Basic uses only the password, so the tests also cover
// secrets that the chosen kind leaves unused.
HistoryEntry entry_with_secrets() {
    HistoryEntry e;
    e.timestamp = 1;
    e.method = "GET";
    e.url = "https://h/";
    e.auth = {AuthKind::Basic, "alice", "s3cret-p\u00e4ss", "bearer-token-value", "X-Key",
              "api-key-value", false};
    return e;
}

} // namespace

TEST_F(Secrets, FieldsAreStoredProtectedAndReadBack) {
    const HistoryEntry e = entry_with_secrets();
    auto line = history_entry_to_json(e);
    ASSERT_TRUE(line.has_value()) << line.error();
    // Short ASCII fragments are searched for, so the check does not depend on how JSON would write
    // the non-ASCII letter in the password.
    for (const char* secret : {"s3cret", "bearer-token", "api-key-value"})
        EXPECT_EQ(line->find(secret), std::string::npos) << *line;
    EXPECT_NE(line->find(R"("username":"alice")"), std::string::npos);
    auto read = history_entry_from_json(*line);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, e);

    const std::vector<Favorite> favorites = {{"f", e}};
    auto text = favorites_to_json(favorites);
    ASSERT_TRUE(text.has_value()) << text.error();
    EXPECT_EQ(text->find("s3cret"), std::string::npos);
    EXPECT_EQ(favorites_from_json(*text), favorites);
}

TEST_F(Secrets, ProtectedFormIsBase64AndFreshEachTime) {
    HistoryEntry e = entry_with_secrets();
    e.auth.password = e.auth.token = "same";
    e.auth.value = "";
    const std::string line = history_entry_to_json(e).value_or("");
    const std::string head = R"("password":")";
    const std::size_t p = line.find(head) + head.size();
    // Base64 has no quote or backslash, so the next quote ends the value.
    const std::string password = line.substr(p, line.find('"', p) - p);
    const std::size_t t = line.find(R"("token":")") + 9;
    const std::string token = line.substr(t, line.find('"', t) - t);
    EXPECT_NE(password, token); // a fresh nonce each time
    auto sealed = base64_decode(password);
    ASSERT_TRUE(sealed.has_value()) << line;
    // Sealing adds a fixed number of bytes: the 4 bytes of "same" give the overhead plus 4.
    EXPECT_EQ(sealed->size(), platform::protection_overhead() + 4);
    EXPECT_EQ(platform::unprotect_data(*sealed), "same");
    // An empty secret is stored as an empty string, not as a sealed empty text.
    EXPECT_NE(line.find(R"("value":"")"), std::string::npos) << line;
}

std::string stored_password(const std::string& password) {
    HistoryEntry e = entry_with_secrets();
    e.auth.password = password;
    const std::string line = history_entry_to_json(e).value_or("");
    // 12 is the length of the searched text "password":" with its quotes and colon, so p lands on
    // the first character of the value.
    const std::size_t p = line.find(R"("password":")") + 12;
    return line.substr(p, line.find('"', p) - p);
}

// Pastes the stored text into the JSON without escaping, so callers must pass text free of quotes
// and backslashes.
std::string read_password(const std::string& stored) {
    auto read = history_entry_from_json(R"({"timestamp":1,"method":"GET","url":"u","auth":{"password":")" +
                                        stored + R"("}})");
    EXPECT_TRUE(read.has_value()) << read.error();
    return read ? read->auth.password : "";
}

TEST_F(Secrets, ValuesThatDoNotOpenReadAsThemselves) {
    const std::string sealed = stored_password("hidden");
    ASSERT_EQ(read_password(sealed), "hidden");
    std::string tampered = sealed;
    // Swaps one character for another of the Base64 alphabet: the text still decodes to the same
    // length, but one part of the sealed bytes has changed.
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
    const std::string raw_sealed = base64_decode(sealed).value_or("");
    // Rewrites just the first three bytes and keeps the sealed rest, so only the header can make
    // the reader refuse it.
    const std::string other_format = base64_encode("LK\x02" + raw_sealed.substr(3));
    // Cutting 4 characters removes one whole Base64 group, so that case is still well-formed
    // Base64 and must be refused for its missing end.
    for (const std::string& plain :
         {std::string("hunter2"), std::string("aGVsbG8gd29ybGQ="), std::string(80, 'A'), tampered,
          sealed.substr(0, sealed.size() - 4), other_format})
        EXPECT_EQ(read_password(plain), plain);

    // A file with plain secrets still reads, as the plain texts.
    auto read = history_entry_from_json(
        R"({"timestamp":1,"method":"GET","url":"u","auth":{"kind":"Basic","password":"plain pw","token":"t","value":"v"}})");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->auth.password, "plain pw");
    EXPECT_EQ(read->auth.token, "t");
    EXPECT_EQ(read->auth.value, "v");

    // Under another user's key (another key folder), a protected value stays as stored, and no key
    // is made by reading.
    const fs::path other = test::make_temp_folder("larkspan-other");
    ::setenv("XDG_CONFIG_HOME", other.c_str(), 1);
    EXPECT_EQ(read_password(sealed), sealed);
    EXPECT_FALSE(fs::exists(other / "larkspan"));
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    // Opens again once the variable points back, so the key folder must be looked up anew and not
    // kept from an earlier call.
    EXPECT_EQ(read_password(sealed), "hidden");
    fs::remove_all(other);
}

TEST_F(Secrets, KeyFileIsTheUsersAloneAndOutsideTheDataFolder) {
    // A loosened existing folder is tightened.
    ASSERT_EQ(::mkdir((folder_ / "larkspan").c_str(), 0755), 0);
    ASSERT_TRUE(platform::protect_data("x").has_value());
    const fs::path key = platform::key_file_path();
    EXPECT_EQ(key, folder_ / "larkspan" / "data-protection.key");
    EXPECT_EQ(fs::file_size(key), 32u);
    EXPECT_EQ(mode_of(key), 0600u);
    EXPECT_EQ(mode_of(key.parent_path()), 0700u);
    // Nothing half-made is left beside it.
    for (const auto& file : fs::directory_iterator(key.parent_path())) {
        const std::string name = file.path().filename().string();
        EXPECT_TRUE(name == "data-protection.key" || name == "key.lock") << name;
    }
}

TEST_F(Secrets, SilentSessionBusFallsBackToTheKeyFile) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder_ / "no-bus").string()).c_str(), 1);
    // The address names a socket that does not exist. It is unset before the first assertion,
    // because a failing ASSERT returns at once and would leave it set.
    auto sealed = platform::protect_data("x");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(sealed.has_value()) << sealed.error().message;
    EXPECT_TRUE(fs::exists(platform::key_file_path()));
    EXPECT_EQ(platform::unprotect_data(*sealed), "x");
}

// Six processes seal their own text while no key exists yet, and the parent then opens all six. If
// two of them each kept a key of their own, some texts would not open.
TEST_F(Secrets, ProcessesRacingForTheFirstKeyAgree) {
    constexpr int CHILDREN = 6;
    pid_t children[CHILDREN];
    for (int i = 0; i < CHILDREN; ++i) {
        children[i] = ::fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
            auto sealed = platform::protect_data("from child " + std::to_string(i));
            // The temporary stream is closed at the end of this statement, which writes out its
            // buffer. _exit would not flush it, and it also keeps the child from running the
            // parent's remaining tests and cleanup.
            std::ofstream(folder_ / ("out" + std::to_string(i)), std::ios::binary) << sealed.value_or("");
            ::_exit(sealed.has_value() ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int i = 0; i < CHILDREN; ++i) {
        std::ifstream in(folder_ / ("out" + std::to_string(i)), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string sealed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(platform::unprotect_data(sealed), "from child " + std::to_string(i));
    }
}

TEST_F(Secrets, WritingFailsWithTheSystemTextWhenNoKeyCanBeMade) {
    const fs::path blocker = folder_ / "file";
    std::ofstream(blocker) << "not a folder";
    ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    auto line = history_entry_to_json(entry_with_secrets());
    ASSERT_FALSE(line.has_value());
    // The configuration folder is a regular file here, so making a folder below it fails with
    // ENOTDIR, which is 20 on Linux.
    EXPECT_EQ(line.error(), "Not a directory (os error 20)");
    EXPECT_FALSE(favorites_to_json({{"f", entry_with_secrets()}}).has_value());
    // Without secrets there is nothing to protect.
    HistoryEntry plain = entry_with_secrets();
    plain.auth.password = plain.auth.token = plain.auth.value = "";
    EXPECT_TRUE(history_entry_to_json(plain).has_value());
}

TEST_F(Secrets, DamagedKeyFileIsNeverReplaced) {
    ASSERT_EQ(::mkdir((folder_ / "larkspan").c_str(), 0700), 0);
    std::ofstream(folder_ / "larkspan" / "data-protection.key") << "short";
    auto sealed = platform::protect_data("x");
    ASSERT_FALSE(sealed.has_value());
    EXPECT_NE(sealed.error().message.find("damaged"), std::string::npos);
    // Still the 5 bytes of "short": a new key written over the old file would leave everything
    // sealed before unreadable.
    EXPECT_EQ(fs::file_size(folder_ / "larkspan" / "data-protection.key"), 5u);
}

TEST(Base64, EncodesAndDecodesStrictly) {
    const std::pair<std::string_view, std::string_view> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE\x00?"sv, "//4APw=="},
    };
    for (const auto& [plain, text] : vectors) {
        EXPECT_EQ(base64_encode(plain), text);
        EXPECT_EQ(base64_decode(text), std::string(plain));
    }
    // Besides wrong lengths, padding and characters, this refuses unused bits that are not zero:
    // "Zg==" is "f", while "Zh==" has the same first 8 bits but a 1 among the 4 left over.
    for (std::string_view bad : std::initializer_list<std::string_view>{
             "Zg=", "Zg", "Z===", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n", "Zm-_", "=Zm9",
             "Zg==Zg==", "Zm9v=", "Zm9vYg=", "Zm9vYg===", " Zm9v", "Zm8=\0"sv, "Zm8", "Zm8=="})
        EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
    // Every byte value, at each of the three lengths of the last group.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // 256, 255 and 254 bytes leave a last group of one, three and two bytes, giving texts of 344,
    // 340 and 340 characters.
    for (std::size_t drop : {0u, 1u, 2u}) {
        const std::string bytes = all.substr(0, all.size() - drop);
        const std::string text = base64_encode(bytes);
        EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        EXPECT_EQ(base64_decode(text), bytes) << drop;
    }
}
