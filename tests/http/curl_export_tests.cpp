// The exported command, run by the real curl through bash, against what Larkspan itself sends.
#include "http/curl_export.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "http/body_types.hpp"
#include "http/curl_import.hpp"
#include "http/loopback_server.hpp"
#include "http/request.hpp"
#include "http/transport.hpp"
#include "http/url_check.hpp"
#include "model/variables.hpp"

// The records name only the fields that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

extern char** environ;

namespace {

using namespace larkspan;
using namespace larkspan::testing;
namespace fs = std::filesystem;

// What a server can tell apart: the request line's method and target, the header fields (names in
// any case, grouped by name with each name's order kept) and the body bytes.
struct Wire {
    std::string method;
    std::string target;
    // Compared like the rest, so curl and Larkspan must also speak the same HTTP version.
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool operator==(const Wire&) const = default;
};

// Removes the optional blanks around a field value, which carry no meaning in HTTP. Blanks inside
// the value stay.
std::string strip(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

// Changes only the ASCII letters A to Z, so UTF-8 bytes pass through untouched and the locale
// plays no part.
std::string lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

Wire wire_of(const ReceivedRequest& r) {
    Wire w;
    // For "POST /users HTTP/1.1" the spaces are at 4 and 11: the method is the first 4 characters,
    // the target the 6 between them, and the version starts at 12.
    const std::size_t first = r.request_line.find(' ');
    const std::size_t last = r.request_line.rfind(' ');
    w.method = r.request_line.substr(0, first);
    w.target = r.request_line.substr(first + 1, last - first - 1);
    w.version = r.request_line.substr(last + 1);
    for (const auto& line : r.header_lines) {
        const std::size_t colon = line.find(':');
        w.headers.emplace_back(lower(line.substr(0, colon)), strip(line.substr(colon + 1)));
    }
    // The sort must be stable. X-A: 1, X-B: 2, X-A: 3 becomes x-a 1, x-a 3, x-b 2: the order
    // between different names is forgotten, but swapped values of a repeated name still count as a
    // difference.
    std::ranges::stable_sort(w.headers, {}, [](const auto& h) { return h.first; });
    w.body = r.body;
    return w;
}

// Only for failure messages. PrintToString quotes the values and escapes control bytes, so
// differences in blanks or unprintable characters can be seen.
std::string describe(const Wire& w) {
    std::ostringstream out;
    out << w.method << ' ' << w.target << ' ' << w.version << '\n';
    for (const auto& [name, value] : w.headers)
        out << "  " << name << ": " << ::testing::PrintToString(value) << '\n';
    out << "  body " << ::testing::PrintToString(w.body) << '\n';
    return out.str();
}

// A home of its own, so that no ~/.curlrc of the machine changes what curl sends.
class TempHome {
  public:
    TempHome() {
        std::string pattern = (fs::temp_directory_path() / "larkspan-curl-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs a mutable buffer, and
        // path_ can be set only after the call.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~TempHome() {
        // With an error_code, remove_all reports failure without a filesystem exception, which
        // must not leave a destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // The object owns its directory. A copy would delete it a second time, and too early for the
    // other owner.
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    [[nodiscard]] const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Runs `script` with bash from a file (as a terminal would read it: no argument length limit) and
// returns its exit status; what it writes to stderr lands in `error_text`. curl is bounded by
// --max-time in the scripts, so the wait ends.
int run_bash(const std::string& script, const TempHome& home, std::string& error_text) {
    // These names are fixed, so each run in the same home overwrites the script and the output of
    // the one before.
    const fs::path err = home.path() / "stderr.txt";
    const fs::path file = home.path() / "script.sh";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before bash opens it.
    std::ofstream(file, std::ios::binary) << script;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With an empty stdin, neither bash nor curl can wait for input from the terminal or take any
    // from the test runner.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Standard output goes to a file in the home, where a caller can read it after the run, as the
    // quoting test does.
    posix_spawn_file_actions_addopen(&actions, 1, (home.path() / "stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* path = std::getenv("PATH");
    // This is the child's whole environment. Nothing else is inherited, so proxy variables of the
    // machine cannot divert curl, and the three home variables steer its search for a config file
    // to the empty directory.
    std::vector<std::string> env = {"PATH=" + std::string(path ? path : "/usr/bin:/bin"),
                                    "HOME=" + home.path().string(), "CURL_HOME=" + home.path().string(),
                                    "XDG_CONFIG_HOME=" + home.path().string(), "LC_ALL=C.UTF-8"};
    // Holds pointers into the strings of env, so env must not change or go away before the spawn.
    // The null pointer at the end marks where the list stops.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string bash = "bash";
    std::string script_path = file.string();
    char* argv[] = {bash.data(), script_path.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno, so anything but 0
    // means that no child exists and there is nothing to wait for.
    const int spawned = ::posix_spawnp(&pid, "bash", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait before the child is done; without the retry, status would be
    // read unset and the child left unreaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(err);
    error_text.assign(std::istreambuf_iterator<char>(in), {});
    // -1 also stands for a child ended by a signal, so callers that expect 0 fail in that case
    // too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads in binary so that NULs and line breaks come back unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Appended to an exported command: none of these changes what is sent.
constexpr const char* QUIET = " --silent --show-error --output /dev/null --max-time 10";

struct Record {
    const char* what;
    std::string path; // appended to the server's address
    // The url is left empty here, because the server's port is known only once the test has
    // started it.
    HistoryEntry entry;
    // The import reads the command back; it does not run the process substitution of a long body.
    bool reads_back = true;
};

// Spares the table from repeating the kind; the other kinds are written out there because each
// needs different fields.
Auth basic(std::string user, std::string password) {
    return {.kind = AuthKind::Basic, .username = std::move(user), .password = std::move(password)};
}

// Each record is one request to be sent by Larkspan and by curl. The canary is a file that must
// never appear: the hostile record puts a touch command for it into parameters, a header and the
// body, so any text the shell executes leaves a trace.
std::vector<Record> records(const fs::path& canary) {
    const std::string touch = "touch " + canary.string();
    return {
        {"GET with parameters",
         "/items",
         {.method = "GET",
          .params = {{"page", "2"}, {"q", "a b&c/é"}, {"off", "x", false}},
          .headers = {{"Accept", "application/json"}},
          .body_type = "None"}},
        {"POST JSON",
         "/users",
         {.method = "POST", .body_type = "JSON", .body = R"({"name":"Ada","tags":["x","y"]})"}},
        {"form", "/login", {.method = "POST", .body_type = "Form URL-encoded", .body = "a=1&b=two%20words"}},
        {"Basic", "/private", {.method = "GET", .auth = basic("alice", "p@ss:w'rd $x"), .body_type = "None"}},
        {"Basic with a key as the user and no password",
         "/v1/charges",
         {.method = "GET", .auth = basic("sk_test_4eC39HqLyjWDarjtT1zdp7dc", ""), .body_type = "None"}},
        {"Bearer",
         "/me",
         {.method = "GET",
          .headers = {{"X-Trace", "1"}},
          .auth = {.kind = AuthKind::Bearer, .token = " abc.DEF-123 "},
          .body_type = "None"}},
        {"API key header",
         "/weather",
         {.method = "GET",
          .auth = {.kind = AuthKind::ApiKey, .key = "X-API-Key", .value = "k-123"},
          .body_type = "None"}},
        {"API key in the query",
         "/weather?units=metric",
         {.method = "GET",
          .params = {{"a", "1"}},
          .auth = {.kind = AuthKind::ApiKey, .key = "api_key", .value = "q v", .in_query = true},
          .body_type = "None"}},
        {"cookies merged into a Cookie row",
         "/account",
         {.method = "GET",
          .headers = {{"Cookie", "pre=1;"}},
          .cookies = {{"session", "abc"}, {"theme", "dark"}},
          .body_type = "None"}},
        {"cookies alone",
         "/account",
         {.method = "GET", .cookies = {{"session", "abc"}, {"c", "a'b\"c"}}, .body_type = "None"}},
        {"unicode",
         "/ünï/çà",
         {.method = "PUT",
          .params = {{"名前", "値"}},
          .headers = {{"X-Name", "Zoë ☃"}},
          .body_type = "Text",
          .body = "héllo ✓ 𝄞"}},
        {"POST with an empty body", "/empty", {.method = "POST", .body_type = "JSON", .body = ""}},
        {"hostile values",
         "/hostile",
         {.method = "PATCH",
          .params = {{"p", "'; " + touch + " #"}, {"$(" + touch + ")", "`" + touch + "`"}},
          .headers = {{"X-Evil", "it's $(" + touch + ") `" + touch + "` \"q\" \\ ${HOME} ;|&<> !! ~"}},
          .cookies = {{"c", "a'b$(x)"}},
          .body_type = "Text",
          .body = "line1\nline2 '$(" + touch + ")'\n`" + touch + "` \\ \" \x01\x7f \xC3\xA9\t!$HOME'\\''\n"}},
        {"a type of the user's own and a method of its own",
         "/soap",
         {.method = "PURGE",
          .headers = {{"Content-Type", "application/soap+xml; charset=utf-8"}},
          .body_type = "XML",
          .body = "<a/>"}},
        {"HEAD sends no body", "/head", {.method = "HEAD", .body_type = "JSON", .body = "x"}},
        {"GET with a body", "/_search", {.method = "GET", .body_type = "JSON", .body = R"({"q":1})"}},
        {"lower-case method with a body", "/lower", {.method = "post", .body_type = "Text", .body = "b"}},
        {"the user's headers win over the defaults",
         "/defaults",
         {.method = "POST",
          .headers = {{"User-Agent", "Mine/1"},
                      {"Accept", "text/html"},
                      {"Accept-Encoding", "identity"},
                      {"X-Empty", ""},
                      {"X-Space", "  padded  "},
                      {"X-Blank", "   "}},
          .body_type = "JSON",
          .body = "{}"}},
        {"repeated headers",
         "/repeat",
         {.method = "GET", .headers = {{"X-A", "1"}, {"X-B", "2"}, {"X-A", "3"}}, .body_type = "None"}},
        {"brackets in the path", "/list[1]/{id}", {.method = "DELETE", .body_type = "None"}},
        {"a body that starts with @ and a dash",
         "/at",
         {.method = "POST", .body_type = "Text", .body = "@/etc/passwd"}},
        {"a body longer than one argument may be, and than curl sends without Expect",
         "/large",
         {.method = "POST",
          .body_type = "Text",
          .body = std::string(2'000, '\'') + "\n$(x)" + std::string(1'100'000, 'z')},
         false},
    };
}

// Sends each record up to three times to the same server: by Larkspan, by curl running the
// exported command, and by Larkspan again after importing that command. The requests are then
// compared in that order, with the first as the reference.
TEST(CurlExport, TheRealCurlSendsWhatLarkspanSends) {
    TempHome home;
    const fs::path canary = home.path() / "pwned";
    for (Record& record : records(canary)) {
        SCOPED_TRACE(record.what);
        // A new server for each record, so the indexes into its requests start at 0 again.
        LoopbackServer server(
            [](const ReceivedRequest&, LoopbackServer&) { return http_response(200, "OK", {}, ""); });
        HistoryEntry entry = record.entry;
        entry.url = server.url(record.path);

        // Built from the same entry as the command below, so a difference on the wire comes from
        // the export or from curl, not from the input.
        auto request =
            build_outgoing_request(entry, body_kind_of_label(entry.body_type));
        ASSERT_TRUE(request.has_value()) << request.error();
        const auto sent = send_request(*request);
        ASSERT_TRUE(sent.has_value()) << sent.error();

        // Secrets must be included here, or curl would send placeholders and the Authorization
        // headers would differ.
        const auto command = export_curl_command(entry, {.include_secrets = true});
        ASSERT_TRUE(command.has_value()) << command.error();
        std::string errors;
        // QUIET is put after the command on the same line. A time-out or a failed connection makes
        // curl exit with a nonzero status, and its message is shown from errors.
        EXPECT_EQ(run_bash(*command + QUIET, home, errors), 0) << errors << "\n" << command->substr(0, 2000);

        if (!record.reads_back) {
            const auto received = server.requests();
            // An ASSERT, because the indexes below are valid only if both requests arrived.
            ASSERT_EQ(received.size(), 2u);
            EXPECT_EQ(wire_of(received[1]), wire_of(received[0]))
                << "curl:\n"
                << describe(wire_of(received[1])).substr(0, 2000);
            continue;
        }
        // The command read back in sends the same again.
        const auto imported = import_curl_command(*command);
        ASSERT_TRUE(imported.has_value()) << imported.error().message;
        // The imported entry brings its own body type label, and the request is built from that
        // one, so a type lost on import shows up as a different Content-Type or body.
        const HistoryEntry& back = imported->entry;
        auto again = build_outgoing_request(back, body_kind_of_label(back.body_type));
        ASSERT_TRUE(again.has_value()) << again.error();
        const auto resent = send_request(*again);
        ASSERT_TRUE(resent.has_value()) << resent.error();

        const auto received = server.requests();
        // One request each from Larkspan, curl and the imported command. None of the routes
        // redirects, so more than three would mean something was sent twice.
        ASSERT_EQ(received.size(), 3u);
        const Wire larkspan = wire_of(received[0]);
        const Wire curl = wire_of(received[1]);
        const Wire round_trip = wire_of(received[2]);
        EXPECT_EQ(curl, larkspan) << "curl:\n"
                                  << describe(curl) << "Larkspan:\n"
                                  << describe(larkspan) << "command:\n"
                                  << command->substr(0, 2000);
        // Compared with Larkspan's first request and not with curl's, so an error in the export
        // cannot hide behind a matching error in the import.
        EXPECT_EQ(round_trip, larkspan) << "imported again:\n" << describe(round_trip);
        // Checked after bash has run the command: had a substitution in the hostile values been
        // expanded, the file would exist.
        EXPECT_FALSE(fs::exists(canary));
    }
}

TEST(CurlExport, FollowsRedirectsAsLarkspanDoes) {
    TempHome home;
    LoopbackServer server([](const ReceivedRequest& r, LoopbackServer&) {
        // The space after /start makes the whole target match. The answer to /end is a plain 200,
        // so the chain stops after one redirect.
        if (r.request_line.starts_with("POST /start "))
            return http_response(302, "Found", {{"Location", "/end?from=start"}}, "");
        return http_response(200, "OK", {}, "");
    });
    const HistoryEntry entry{.method = "POST",
                             .url = server.url("/start"),
                             .auth = {.kind = AuthKind::Bearer, .token = "t"},
                             .body_type = "JSON",
                             .body = R"({"a":1})"};
    auto request = build_outgoing_request(entry, body_kind_of_label(entry.body_type));
    ASSERT_TRUE(request.has_value());
    const auto sent = send_request(*request);
    ASSERT_TRUE(sent.has_value()) << sent.error();
    const auto command = export_curl_command(entry, {.include_secrets = true});
    ASSERT_TRUE(command.has_value()) << command.error();
    std::string errors;
    EXPECT_EQ(run_bash(*command + QUIET, home, errors), 0) << errors;

    const auto received = server.requests();
    // Two clients with two hops each: 0 and 1 are Larkspan's, 2 and 3 are curl's.
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(wire_of(received[0]).target, "/start");
    // A 302 turns the POST into a GET. This pins Larkspan's own second hop, so the comparison
    // below cannot pass just because both clients kept the POST.
    EXPECT_EQ(wire_of(received[1]).method, "GET");
    EXPECT_EQ(wire_of(received[1]).target, "/end?from=start");
    // Pairs hop 0 with request 2 and hop 1 with request 3. The bearer header is part of the
    // comparison on both hops, which stay on one host.
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Wire by_curl = wire_of(received[2 + i]);
        // Turning the POST into a GET drops the body and, in Larkspan, the body's Content-Type with it;
        // curl keeps every -H header on each hop and has no option to drop one.
        if (i == 1)
            std::erase_if(by_curl.headers, [](const auto& h) { return h.first == "content-type"; });
        EXPECT_EQ(by_curl, wire_of(received[i]))
            << "curl:\n"
            << describe(by_curl) << "Larkspan:\n"
            << describe(wire_of(received[i]));
    }
}

TEST(CurlExport, PlaceholdersInsteadOfSecrets) {
    // Carries a typed Authorization row besides the Basic credentials, so the test can see which
    // one wins.
    HistoryEntry entry{
        .method = "GET",
        .url = "https://api.example.com/v1",
        .headers = {{"Authorization", "Token abc"}, {"Proxy-Authorization", "Basic Zm9vOmJhcg=="}},
        .auth = basic("alice", "hunter2"),
        .body_type = "None"};
    auto command = export_curl_command(entry, {.include_secrets = false, .multi_line = false});
    ASSERT_TRUE(command.has_value()) << command.error();
    // The Basic credentials replace the typed Authorization row, so "Token abc" does not appear at
    // all. The user name stays readable, only the password is replaced, and Proxy-Authorization
    // keeps its scheme word Basic.
    EXPECT_EQ(*command, "curl https://api.example.com/v1 -u alice:YOUR_PASSWORD "
                        "-H 'Proxy-Authorization: Basic YOUR_CREDENTIALS' -H 'User-Agent: Larkspan/0.1.0' "
                        "-H 'Accept-Encoding: gzip' --compressed -L --max-redirs 10");

    entry.auth = {.kind = AuthKind::Bearer, .token = "t0ken"};
    command = export_curl_command(entry, {.include_secrets = false, .multi_line = false});
    ASSERT_TRUE(command.has_value()) << command.error();
    EXPECT_NE(command->find("-H 'Authorization: Bearer YOUR_TOKEN'"), std::string::npos) << *command;

    // A key in the query no longer sets an Authorization header, so the typed row comes out again,
    // with its scheme kept and its credentials replaced.
    entry.auth = {.kind = AuthKind::ApiKey, .key = "api_key", .value = "s3cr3t", .in_query = true};
    command = export_curl_command(entry, {.include_secrets = false, .multi_line = false});
    ASSERT_TRUE(command.has_value()) << command.error();
    EXPECT_NE(command->find("https://api.example.com/v1?api_key=YOUR_API_KEY"), std::string::npos)
        << *command;
    EXPECT_NE(command->find("-H 'Authorization: Token YOUR_CREDENTIALS'"), std::string::npos) << *command;
    // "Zm9v" is the start of the Proxy-Authorization credentials, so even a shortened copy of them
    // would be found.
    for (const char* secret : {"hunter2", "t0ken", "s3cr3t", "abc", "Zm9v"})
        EXPECT_EQ(command->find(secret), std::string::npos) << secret;

    // With them, the values as they are.
    command = export_curl_command(entry, {.include_secrets = true, .multi_line = false});
    ASSERT_TRUE(command.has_value()) << command.error();
    EXPECT_NE(command->find("api_key=s3cr3t"), std::string::npos) << *command;
    EXPECT_NE(command->find("Token abc"), std::string::npos) << *command;
}

// The whole path of a copied command: read in with a shell variable, sent with an environment's
// secret, shared again without it.
TEST(CurlExport, SecretVariablesStayOutOfACommandWithoutSecrets) {
    const auto imported = import_curl_command(
        "curl https://api.example.com/v1/items -H \"X-Api-Key: $API_KEY\" -H 'X-Region: {{region}}'");
    ASSERT_TRUE(imported.has_value()) << imported.error().message;
    // Only the $API_KEY in double quotes becomes a variable. The {{region}} in single quotes is
    // ordinary text and must not be listed.
    EXPECT_EQ(imported->variables, std::vector<std::string>{"API_KEY"});
    const std::vector<Variable> environment = {{"API_KEY", "k-9f8e7d", true, true}};

    auto sent = apply_variables(imported->entry, environment);
    ASSERT_TRUE(sent.has_value()) << sent.error().message;
    // Applying the variables also reports which secrets went into the entry, by name and value.
    EXPECT_EQ(sent->secrets, (std::vector<UsedSecret>{{"API_KEY", "k-9f8e7d"}}));
    auto with = export_curl_command(sent->entry, {.include_secrets = true, .multi_line = false});
    ASSERT_TRUE(with.has_value()) << with.error();
    EXPECT_NE(with->find("-H 'X-Api-Key: k-9f8e7d'"), std::string::npos) << *with;
    // The literal braces of the command went out as they came in.
    EXPECT_NE(with->find("-H 'X-Region: {{region}}'"), std::string::npos) << *with;

    // Starts again from the imported entry, since sent already holds the real value. The
    // placeholder goes in while the variables are applied, so the export never receives the
    // secret.
    auto shared = apply_variables(imported->entry, environment, {.secrets = SecretForm::Placeholder});
    ASSERT_TRUE(shared.has_value()) << shared.error().message;
    auto without = export_curl_command(shared->entry, {.include_secrets = false, .multi_line = false});
    ASSERT_TRUE(without.has_value()) << without.error();
    EXPECT_NE(without->find("-H 'X-Api-Key: YOUR_API_KEY'"), std::string::npos) << *without;
    // The placeholder being there does not prove that the value is gone, so its absence is checked
    // as well.
    EXPECT_EQ(without->find("k-9f8e7d"), std::string::npos) << *without;
}

TEST(CurlExport, LaidOutOnePartPerLine) {
    const HistoryEntry entry{.method = "PUT",
                             .url = "http://127.0.0.1:8080/notes/1",
                             .headers = {{"Accept", "application/json"}},
                             .body_type = "JSON",
                             .body = R"({"done":true})"};
    // Default options, which give the form with one part per line; the tests above turn it off to
    // compare a single line.
    const auto command = export_curl_command(entry);
    ASSERT_TRUE(command.has_value()) << command.error();
    // -X PUT is needed because curl would otherwise send a POST for --data-raw. "-H Expect:" has
    // no value, which tells curl to leave out that header of its own. The Content-Type comes from
    // the JSON body type, as the entry has no such row.
    EXPECT_EQ(*command, "curl http://127.0.0.1:8080/notes/1 \\\n"
                        "  -X PUT \\\n"
                        "  -H 'Accept: application/json' \\\n"
                        "  -H 'Content-Type: application/json' \\\n"
                        "  --data-raw '{\"done\":true}' \\\n"
                        "  -H 'User-Agent: Larkspan/0.1.0' \\\n"
                        "  -H 'Accept-Encoding: gzip' \\\n"
                        "  --compressed \\\n"
                        "  -L \\\n"
                        "  --max-redirs 10 \\\n"
                        "  -H Expect:");
}

TEST(CurlExport, FailsWhereSendingWould) {
    struct Bad {
        const char* what;
        HistoryEntry entry;
        std::string message;
    };
    // The expected texts are taken from the checks themselves and not written out, so the test
    // holds the export to the same message even if the wording changes. The ASSERT comes first
    // because error() may only be read when there is no value.
    const auto header_message = check_header("X-A", "a\r\nInjected: 1");
    ASSERT_FALSE(header_message.has_value());
    const auto url_message = check_request_url("ftp://x.example/");
    ASSERT_FALSE(url_message.has_value());
    // The method " " counts as missing, so blanks alone are not enough. The NUL case is peculiar
    // to the export: a shell word cannot contain that character, whatever the quoting.
    const Bad cases[] = {
        {"no method", {.method = " ", .url = "http://x.example/"}, "Enter an HTTP method."},
        {"no URL", {.method = "GET", .url = ""}, "Enter a request URL."},
        {"another scheme", {.method = "GET", .url = "ftp://x.example/"}, url_message.error()},
        {"a line break in a header",
         {.method = "GET", .url = "http://x.example/", .headers = {{"X-A", "a\r\nInjected: 1"}}},
         header_message.error()},
        {"a NUL in the body",
         {.method = "POST", .url = "http://x.example/", .body_type = "Text", .body = std::string("a\0b", 3)},
         "A shell command cannot carry the NUL character in this request."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = export_curl_command(c.entry);
        // Stops the test if a command was produced, because error() must not be read then; the
        // command is printed instead.
        ASSERT_FALSE(got.has_value()) << *got;
        EXPECT_EQ(got.error(), c.message);
    }
}

// bash itself reads each quoted word back as the text it was made from.
TEST(CurlExport, ShellQuotingIsExact) {
    // Plain words stay bare, and the empty text needs '' or the word would vanish from the
    // command. A quote inside closes the quoted part, adds an escaped quote and opens a new part:
    // it's becomes 'it'\''s'. The tilde is quoted since bash would expand it at the start of a
    // word.
    const std::pair<std::string, std::string> forms[] = {
        {"abc", "abc"},         {"", "''"},     {"a b", "'a b'"},
        {"it's", "'it'\\''s'"}, {"~x", "'~x'"}, {"a=b:c/d", "a=b:c/d"},
    };
    for (const auto& [text, quoted] : forms) {
        SCOPED_TRACE(text);
        EXPECT_EQ(shell_quote(text), quoted);
    }

    const std::vector<std::string> hostile = {
        "'",      "''",
        "\\",     "\\'",
        "\"",     "$(id)",
        "`id`",   "${HOME}",
        "$HOME",  "a\nb",
        "\n",     "!!",
        "!$",     "*",
        "?",      "[a]",
        "{a,b}",  "~",
        "#x",     "; ls",
        "a|b",    "a&b",
        "<x",     ">x",
        "\t",     "\x01\x02\x7f",
        "é ✓ 𝄞",  "\xC3\xA9'\n'",
        "-n",     "--",
        "\r\n",   "%s",
        "a'b'c'", std::string(300, '\''),
    };
    // bash's printf repeats its format for each further argument, so each text is written followed
    // by a NUL. No shell word can contain a NUL, so the separators cannot be confused with the
    // texts. Entries such as "-n" come after the format and are not read as options.
    std::string script = "printf '%s\\0'";
    std::string expected;
    for (const auto& text : hostile) {
        script += ' ' + shell_quote(text);
        expected += text;
        // Appended as a single character, which is kept; as a string literal it would count as
        // empty.
        expected += '\0';
    }
    TempHome home;
    std::string errors;
    ASSERT_EQ(run_bash(script, home, errors), 0) << errors;
    // One comparison covers all the texts, and a word that was split, joined or expanded would
    // shift the bytes or the separators. The file must be read while home still exists.
    EXPECT_EQ(read_file(home.path() / "stdout.txt"), expected);
}

} // namespace
