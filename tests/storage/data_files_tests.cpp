// The files of our own beside the favorites: environments, settings and open tabs, each read and
// replaced whole under its lock.
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/environments.hpp"
#include "storage/file_store.hpp"
#include "storage/open_tabs.hpp"
#include "storage/settings.hpp"
#include "storage_fixture.hpp"

namespace larkspan::test {
namespace {

Environments sample_environments() {
    Environments e;
    e.list = {
        {"Staging",
         {{"host", "staging.example.test", true, false},
          {"token", "st-s3cret-t\u00f6ken", true, true},
          {"old", "unused", false, false}}},
        {"Empty", {}},
        {"Production \u2603", {{"host", "api.example.test", true, false}, {"key", "", true, true}}},
    };
    e.active = "Staging";
    return e;
}

RequestSettings sample_settings() {
    RequestSettings s;
    s.timeout_seconds = 5;
    s.follow_redirects = false;
    s.max_redirects = 3;
    s.http_version = HttpVersionSetting::Http2;
    s.proxy_url = "http://proxy-user:proxy-pa55@proxy.example.test:3128";
    s.no_proxy_hosts = {"localhost", ".internal.example.test"};
    s.ca_file = "/etc/ssl/extra/ca.pem";
    s.client_certificate_file = "/home/u/cert.pem";
    s.client_key_file = "/home/u/key.pem";
    s.trusted_certificates = {
        {"self-signed.example.test", "AB:CD:EF", "sha256//q1w2e3r4t5y6u7i8o9p0AAAAAAAAAAAAAAAAAAAAAAA="},
        {"other.example.test", "01:02", ""}};
    s.body_size_limit.reset();
    return s;
}

class DataFilesTest : public StorageTest {
  protected:
    static OpenTabs sample_tabs() {
        OpenTabs tabs;
        HistoryEntry unsent = entry(0);
        unsent.status.reset();
        unsent.elapsed_ms.reset();
        unsent.method = "POST";
        unsent.body_type = "JSON";
        unsent.body = "{\"half\": \"typed";
        unsent.auth = {AuthKind::Basic, "alice",       "tab-pa55word", "tab-bearer-token",
                       "X-Key",         "tab-api-key", false};
        HistoryEntry sent = entry(7);
        sent.error = "Could not resolve host";
        tabs.tabs = {{unsent, "Orders \u2014 draft", 2}, {sent, std::nullopt, 0}, {HistoryEntry{}, "", 1}};
        tabs.selected = 1;
        return tabs;
    }
};

TEST_F(DataFilesTest, EachFileReadsBackWhatWasSavedAndIsTheOwnersAlone) {
    EXPECT_EQ(load_environments(), Environments{});
    EXPECT_EQ(load_settings(), RequestSettings{});
    const auto none = load_open_tabs();
    ASSERT_EQ(failure(none), "<success>");
    EXPECT_EQ(none->tabs, OpenTabs{});
    EXPECT_FALSE(none->set_aside);
    EXPECT_FALSE(std::filesystem::exists(data()));

    for (const auto& environments : {Environments{}, sample_environments()}) {
        ASSERT_EQ(failure(save_environments(environments)), "<success>");
        EXPECT_EQ(load_environments(), environments);
    }
    for (const auto& settings : {RequestSettings{}, sample_settings()}) {
        ASSERT_EQ(failure(save_settings(settings)), "<success>");
        EXPECT_EQ(load_settings(), settings);
    }
    for (const auto& tabs : {OpenTabs{}, sample_tabs()}) {
        ASSERT_EQ(failure(save_open_tabs(tabs)), "<success>");
        const auto loaded = load_open_tabs();
        ASSERT_EQ(failure(loaded), "<success>");
        EXPECT_EQ(loaded->tabs, tabs);
        EXPECT_FALSE(loaded->set_aside);
    }
    std::set<std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(data())) {
        files.insert(item.path().filename().string());
        struct stat status {};
        ASSERT_EQ(::stat(item.path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << item.path();
    }
    EXPECT_EQ(files, (std::set<std::string>{"environments.json", "environments.json.lock", "settings.json",
                                            "settings.json.lock", "open_tabs.json", "open_tabs.json.lock"}));
}

TEST_F(DataFilesTest, SecretsAreNeverOnDiskInClear) {
    ASSERT_EQ(failure(save_environments(sample_environments())), "<success>");
    ASSERT_EQ(failure(save_settings(sample_settings())), "<success>");
    ASSERT_EQ(failure(save_open_tabs(sample_tabs())), "<success>");
    struct Case {
        std::filesystem::path file;
        std::vector<std::string> secrets;
        std::vector<std::string> in_clear; // what is no secret stays readable
    };
    const std::vector<Case> cases = {
        {environments_path(),
         {"st-s3cret"},
         {"staging.example.test", "\"unused\"", "\"key\", \"value\": \"\""}},
        {settings_path(), {"proxy-pa55", "proxy-user"}, {"AB:CD:EF", "/home/u/key.pem"}},
        {open_tabs_path(),
         {"tab-pa55word", "tab-bearer-token", "tab-api-key"},
         {"alice", "{\\\"half\\\": \\\"typed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const std::string text = read_file(c.file);
        for (const auto& secret : c.secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
        for (const auto& plain : c.in_clear)
            EXPECT_NE(text.find(plain), std::string::npos) << plain << " in\n" << text;
    }
    // A proxy without credentials is no secret.
    RequestSettings plain_proxy;
    plain_proxy.proxy_url = "socks5://proxy.example.test:1080/a@b";
    ASSERT_EQ(failure(save_settings(plain_proxy)), "<success>");
    EXPECT_NE(read_file(settings_path()).find("socks5://proxy.example.test:1080/a@b"), std::string::npos);
}

TEST_F(DataFilesTest, UnknownKeysAreSkippedAndMissingOnesHaveTheirDefaults) {
    write_file(environments_path(), R"({"later": {"x": [1]}, "environments": [
        {"name": "A", "colour": "red", "variables": [{"name": "v", "later": null}]}]})");
    Environments environments;
    environments.list = {{"A", {{"v", "", true, false}}}};
    EXPECT_EQ(load_environments(), environments);

    write_file(settings_path(), R"({"timeout_seconds": 7, "theme": "dark", "trusted_certificates":
        [{"host": "h", "sha256": "00", "added": 1767225600}]})");
    RequestSettings settings;
    settings.timeout_seconds = 7;
    settings.trusted_certificates = {{"h", "00", ""}};
    EXPECT_EQ(load_settings(), settings);

    const std::string request = R"({"timestamp": 0, "method": "GET", "url": "https://a.example.test/"})";
    write_file(open_tabs_path(), R"({"window": {"width": 900}, "selected": 9, "tabs": [{"request": )" +
                                     request + R"(, "pinned": true}, {"request": )" + request +
                                     R"(, "section": 3}]})");
    const auto loaded = load_open_tabs();
    ASSERT_EQ(failure(loaded), "<success>");
    ASSERT_EQ(loaded->tabs.tabs.size(), 2u);
    EXPECT_EQ(loaded->tabs.selected, 1u) << "out of range, so the last tab";
    EXPECT_EQ(loaded->tabs.tabs[0].entry.url, "https://a.example.test/");
    EXPECT_EQ(loaded->tabs.tabs[0].title, std::nullopt);
    EXPECT_EQ(loaded->tabs.tabs[1].section, 3u);

    for (const auto& path : {environments_path(), settings_path(), open_tabs_path()})
        write_file(path, " \n\t ");
    EXPECT_EQ(load_environments(), Environments{});
    EXPECT_EQ(load_settings(), RequestSettings{});
    EXPECT_EQ(load_open_tabs()->tabs, OpenTabs{});
}

// Trusting a certificate changes only the list's entries of that host: every other byte of the
// file stays, unknown keys (top level and inside entries) and the other hosts' entries included.
TEST_F(DataFilesTest, TrustingACertificateKeepsTheRestOfTheFileByteForByte) {
    const TrustedCertificateSetting first{"self.test", "AA:BB", "sha256//first="};
    const TrustedCertificateSetting second{"[::1]", "CC:DD", "sha256//second="};
    const TrustedCertificateSetting renewed{"SELF.test", "EE:FF", "sha256//renewed="};
    struct Case {
        const char* label;
        std::string before;
        TrustedCertificateSetting added;
        std::string after;
    } cases[] = {
        {"no list yet", "{\"timeout_seconds\": 7, \"theme\": \"dark\"}\n", first,
         "{\"timeout_seconds\": 7, \"theme\": \"dark\",\n  \"trusted_certificates\": [\n    "
         "{\"host\": \"self.test\", \"sha256\": \"AA:BB\", \"public_key\": \"sha256//first=\"}\n  ]}\n"},
        {"an empty object", "{ }", first,
         "{\n  \"trusted_certificates\": [\n    {\"host\": \"self.test\", \"sha256\": \"AA:BB\", "
         "\"public_key\": \"sha256//first=\"}\n  ]\n }"},
        {"another host kept with its unknown key",
         "{\"trusted_certificates\": [{\"host\": \"::1\", \"sha256\": \"00\", \"added\": 1}], \"z\": [1, 2]}",
         first,
         "{\"trusted_certificates\": [\n    {\"host\": \"::1\", \"sha256\": \"00\", \"added\": 1},\n    "
         "{\"host\": \"self.test\", \"sha256\": \"AA:BB\", \"public_key\": \"sha256//first=\"}\n  ], "
         "\"z\": [1, 2]}"},
        {"the same host replaced, whatever its case and brackets",
         "{\"trusted_certificates\": [{\"host\": \"self.test\", \"sha256\": \"AA:BB\"}, {\"host\": "
         "\"[::1]\", "
         "\"sha256\": \"CC:DD\"}, {\"host\": \"Self.Test\", \"sha256\": \"99\"}], \"later\": {}}",
         renewed,
         "{\"trusted_certificates\": [\n    {\"host\": \"[::1]\", \"sha256\": \"CC:DD\"},\n    "
         "{\"host\": \"SELF.test\", \"sha256\": \"EE:FF\", \"public_key\": \"sha256//renewed=\"}\n  ], "
         "\"later\": {}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(settings_path(), c.before);
        const auto stored = store_trusted_certificate(c.added);
        ASSERT_EQ(failure(stored), "<success>");
        EXPECT_EQ(read_file(settings_path()), c.after);
        EXPECT_EQ(stored, load_settings());
    }

    // No file: the defaults and the one entry.
    std::filesystem::remove(settings_path());
    ASSERT_EQ(failure(store_trusted_certificate(second)), "<success>");
    RequestSettings expected;
    expected.trusted_certificates = {second};
    EXPECT_EQ(load_settings(), expected);
    EXPECT_EQ(::access(settings_path().c_str(), F_OK), 0);
    struct stat info {};
    ASSERT_EQ(::stat(settings_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Removal takes the host's entries and keeps the rest the same way.
    write_file(settings_path(),
               "{\"trusted_certificates\": [{\"host\": \"a.test\", \"sha256\": \"1\", \"x\": 0}, "
               "{\"host\": \"B.test\", \"sha256\": \"2\"}], \"y\": 1}");
    ASSERT_EQ(failure(remove_trusted_certificate("b.TEST")), "<success>");
    EXPECT_EQ(read_file(settings_path()), "{\"trusted_certificates\": [\n    {\"host\": \"a.test\", "
                                          "\"sha256\": \"1\", \"x\": 0}\n  ], \"y\": 1}");
    ASSERT_EQ(failure(remove_trusted_certificate("a.test")), "<success>");
    EXPECT_EQ(read_file(settings_path()), "{\"trusted_certificates\": [], \"y\": 1}");
}

TEST_F(DataFilesTest, ADamagedSettingsFileIsNeverOverwrittenByATrust) {
    for (const std::string damaged :
         {"{\"timeout_seconds\": \"soon\"}", "{\"trusted_certificates\": [", "[1]"}) {
        SCOPED_TRACE(damaged);
        write_file(settings_path(), damaged);
        const auto stored = store_trusted_certificate({"h.test", "00", "sha256//k="});
        ASSERT_FALSE(stored);
        EXPECT_EQ(stored.error(), failure(load_settings()));
        EXPECT_EQ(read_file(settings_path()), damaged);
        EXPECT_FALSE(remove_trusted_certificate("h.test"));
        EXPECT_EQ(read_file(settings_path()), damaged);
    }
}

TEST_F(DataFilesTest, ADamagedFileIsReportedWithItsPathAndPosition) {
    struct Case {
        const char* name;
        bool environments; // else settings
        std::string bytes;
        std::string message; // after the path and " is damaged: "
    };
    const std::vector<Case> cases = {
        {"not an object", true, "[]",
         "invalid type: sequence, expected struct Environments at line 1 column 1"},
        {"a variable without a name", true,
         R"({"environments": [{"name": "A", "variables": [{"value": "x"}]}]})",
         "missing field `name` at line 1 column 60"},
        {"a duplicate key", true, R"({"active": null, "active": "A"})",
         "duplicate field `active` at line 1 column 25"},
        {"trailing text", true, R"({} {})", "trailing characters at line 1 column 4"},
        {"not UTF-8", true, "{\"active\": \"\xff\"}", "stream did not contain valid UTF-8"},
        {"a negative timeout", false, R"({"timeout_seconds": -1})",
         "invalid value: integer `-1`, expected u64 at line 1 column 22"},
        {"an unknown HTTP version", false, R"({"http_version": "3"})",
         "unknown variant `3`, expected one of `1.1`, `2` at line 1 column 20"},
        {"a certificate without its fingerprint", false, R"({"trusted_certificates": [{"host": "h"}]})",
         "missing field `sha256` at line 1 column 39"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = c.environments ? environments_path() : settings_path();
        write_file(path, c.bytes);
        const std::string expected = path.string() + " is damaged: " + c.message;
        if (c.environments) {
            EXPECT_EQ(failure(load_environments()), expected);
            EXPECT_EQ(failure(update_environments([](Environments& e) {
                          e.list.push_back({"B", {}});
                      })),
                      expected);
        } else {
            EXPECT_EQ(failure(load_settings()), expected);
        }
        EXPECT_EQ(read_file(path), c.bytes) << "never written over";
    }
}

TEST_F(DataFilesTest, DamagedOpenTabsAreKeptAsideOnceAndTheNextStartIsClean) {
    for (const std::string& bytes :
         {std::string("{\"tabs\": [{\"title\": \"no request\"}]}"), std::string("{\"tabs\": [")}) {
        SCOPED_TRACE(bytes);
        write_file(open_tabs_path(), bytes);
        const auto loaded = load_open_tabs();
        ASSERT_EQ(failure(loaded), "<success>");
        EXPECT_EQ(loaded->tabs, OpenTabs{});
        const auto bad = open_tabs_path().string() + ".bad";
        ASSERT_TRUE(loaded->set_aside);
        EXPECT_TRUE(loaded->set_aside->starts_with("The open tabs could not be restored and were kept as " +
                                                   bad + ": " + open_tabs_path().string() + " is damaged: "))
            << *loaded->set_aside;
        EXPECT_EQ(read_file(bad), bytes) << "an older one is replaced";
        EXPECT_FALSE(std::filesystem::exists(open_tabs_path()));

        const auto again = load_open_tabs();
        ASSERT_EQ(failure(again), "<success>");
        EXPECT_FALSE(again->set_aside) << "said once";
    }
}

TEST_F(DataFilesTest, LinksAreNeitherReadNorWrittenThrough) {
    const auto target = root / "elsewhere.json";
    for (const auto& path : {environments_path(), settings_path(), open_tabs_path()}) {
        SCOPED_TRACE(path.filename().string());
        std::filesystem::create_directories(data());
        write_file(target, "{}");
        std::filesystem::remove(path);
        std::filesystem::create_symlink(target, path);
        const std::string refused = path.string() +
                                    " is a symbolic link, and links are not followed in the data folder: "
                                    "put the file itself there (os error 40)";
        if (path == environments_path()) {
            EXPECT_EQ(failure(load_environments()), refused);
            EXPECT_EQ(failure(update_environments([](Environments&) {})), refused);
        } else if (path == settings_path()) {
            EXPECT_EQ(failure(load_settings()), refused);
        } else {
            EXPECT_EQ(failure(load_open_tabs()), refused);
        }
        EXPECT_EQ(read_file(target), "{}");
    }
}

TEST_F(DataFilesTest, ACopyReplaceTakesTheSourceWholeAndRefusesALinkedSource) {
    // Over a megabyte and not a multiple of the copy's buffer: the last short read counts too.
    std::string bytes(3 * (1 << 20) + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31 + i / 977);
    const auto source = root / "body";
    const auto target = root / "saved" / "copy.bin";
    write_file(source, bytes);
    write_file(target, "old content");
    ASSERT_TRUE(storage::replace_file_with_copy(target, source));
    EXPECT_TRUE(read_file(target) == bytes) << "the copy differs from its source";

    const auto link = root / "link";
    std::filesystem::create_symlink(source, link);
    EXPECT_EQ(failure(storage::replace_file_with_copy(target, link)),
              link.string() + " is a symbolic link, and links are not followed in the data folder: "
                              "put the file itself there (os error 40)");
    EXPECT_EQ(failure(storage::replace_file_with_copy(target, root / "missing")), "No such file or directory (os error 2)");
    EXPECT_TRUE(read_file(target) == bytes) << "a failed copy changed the target";
}

TEST_F(DataFilesTest, ChangesOfFourProcessesAtOnceAreAllKept) {
    constexpr int PROCESSES = 4, PER_PROCESS = 6;
    std::vector<pid_t> children;
    for (int p = 0; p < PROCESSES; ++p) {
        const pid_t child = ::fork();
        if (child == 0) {
            int refused = 0;
            for (int i = 0; i < PER_PROCESS; ++i) {
                const std::string name = "P" + std::to_string(p) + "-" + std::to_string(i);
                if (!update_environments([&](Environments& e) {
                        e.list.push_back({name, {{"n", name, true, true}}});
                    }))
                    ++refused;
            }
            ::_exit(refused);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const auto environments = load_environments();
    ASSERT_EQ(failure(environments), "<success>");
    std::set<std::string> names;
    for (const auto& e : environments->list) {
        names.insert(e.name);
        ASSERT_EQ(e.variables.size(), 1u);
        EXPECT_EQ(e.variables[0].value, e.name);
    }
    EXPECT_EQ(names.size(), std::size_t{PROCESSES * PER_PROCESS});
}

} // namespace
} // namespace larkspan::test
