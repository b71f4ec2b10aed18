// Reading curl commands as browsers' devtools and API documentation write them, for bash and for
// the Windows command line.
#include "http/curl_import.hpp"

#include <gtest/gtest.h>

// The expected records name only the fields that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <random>
#include <string>
#include <vector>

#include "model/text.hpp"

namespace larkspan {
void PrintTo(const KeyValue& kv, std::ostream* os) {
    *os << "{" << ::testing::PrintToString(kv.key) << ", " << ::testing::PrintToString(kv.value)
        << (kv.enabled ? "" : ", off") << "}";
}
void PrintTo(const Auth& a, std::ostream* os) {
    *os << "{kind " << static_cast<int>(a.kind) << ", user " << ::testing::PrintToString(a.username)
        << ", password " << ::testing::PrintToString(a.password) << ", token "
        << ::testing::PrintToString(a.token) << "}";
}
} // namespace larkspan

namespace {

using namespace larkspan;

using Rows = std::vector<KeyValue>;

struct Case {
    const char* what;
    std::string command;
    HistoryEntry want;
    std::vector<std::string> ignored = {}; // texts of the ignored parts, in order
    std::vector<std::string> variables = {};
    std::vector<std::string> kept_as_text = {};
};

Auth basic(std::string user, std::string password) {
    return {.kind = AuthKind::Basic, .username = std::move(user), .password = std::move(password)};
}
Auth bearer(std::string token) {
    return {.kind = AuthKind::Bearer, .token = std::move(token)};
}

void expect_import(const Case& c, CommandShell shell = CommandShell::Detect) {
    SCOPED_TRACE(c.what);
    const auto got = import_curl_command(c.command, shell);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    const HistoryEntry& e = got->entry;
    EXPECT_EQ(e.method, c.want.method);
    EXPECT_EQ(e.url, c.want.url);
    EXPECT_EQ(e.params, c.want.params);
    EXPECT_EQ(e.headers, c.want.headers);
    EXPECT_EQ(e.cookies, c.want.cookies);
    EXPECT_EQ(e.auth, c.want.auth);
    EXPECT_EQ(e.body_type, c.want.body_type);
    EXPECT_EQ(e.body, c.want.body);
    EXPECT_EQ(e.timestamp, 0);
    EXPECT_FALSE(e.status.has_value());
    std::vector<std::string> ignored;
    for (const auto& part : got->ignored) {
        ignored.push_back(part.text);
        EXPECT_FALSE(part.reason.empty()) << part.text;
    }
    EXPECT_EQ(ignored, c.ignored);
    EXPECT_EQ(got->variables, c.variables);
    EXPECT_EQ(got->kept_as_text, c.kept_as_text);
}

// Commands as the tools and documents people copy from produce them.
const std::vector<Case>& real_commands() {
    static const std::vector<Case> cases = {
        {"browser, bash: GET with query, cookies and many headers",
         "curl 'https://api.example.org/v2/items?page=2&per_page=50' \\\n"
         "  -H 'accept: application/json, text/plain, */*' \\\n"
         "  -H 'accept-language: en-GB,en;q=0.9' \\\n"
         "  -H 'cookie: session=abc123; theme=dark' \\\n"
         "  -H 'referer: https://app.example.org/items' \\\n"
         "  -H 'sec-ch-ua: \"Chromium\";v=\"120\", \"Not?A_Brand\";v=\"24\"' \\\n"
         "  -H 'sec-fetch-mode: cors' \\\n"
         "  -H 'user-agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0.0.0 Safari/537.36' \\\n"
         "  --compressed",
         {.method = "GET",
          .url = "https://api.example.org/v2/items",
          .params = {{"page", "2"}, {"per_page", "50"}},
          .headers = {{"accept", "application/json, text/plain, */*"},
                      {"accept-language", "en-GB,en;q=0.9"},
                      {"referer", "https://app.example.org/items"},
                      {"sec-ch-ua", R"("Chromium";v="120", "Not?A_Brand";v="24")"},
                      {"sec-fetch-mode", "cors"},
                      {"user-agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                     "Chrome/120.0.0.0 Safari/537.36"}},
          .cookies = {{"session", "abc123"}, {"theme", "dark"}},
          .body_type = "None"},
         {"--compressed"}},
        {"browser, bash: GraphQL POST with a bearer token",
         "curl 'https://app.example.org/api/graphql' \\\n"
         "  -H 'authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjMifQ.c2lnbmF0dXJl' \\\n"
         "  -H 'content-type: application/json' \\\n"
         "  -H 'origin: https://app.example.org' \\\n"
         "  --data-raw '{\"operationName\":\"Viewer\",\"variables\":{},\"query\":\"query Viewer { viewer { "
         "id } "
         "}\"}' \\\n"
         "  --compressed",
         {.method = "POST",
          .url = "https://app.example.org/api/graphql",
          .headers = {{"origin", "https://app.example.org"}},
          .auth = bearer("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjMifQ.c2lnbmF0dXJl"),
          .body_type = "JSON",
          .body = R"({"operationName":"Viewer","variables":{},"query":"query Viewer { viewer { id } }"})"},
         {"--compressed"}},
        {"browser, bash: $'...' for a body with an apostrophe and a backslash",
         "curl 'https://notes.example.net/api/notes' \\\n"
         "  -H 'content-type: application/json' \\\n"
         "  --data-raw $'{\"note\":\"it\\'s done\",\"path\":\"C:\\\\\\\\temp\",\"text\":\"caf\\u00e9\"}'",
         {.method = "POST",
          .url = "https://notes.example.net/api/notes",
          .body_type = "JSON",
          .body = "{\"note\":\"it's done\",\"path\":\"C:\\\\temp\",\"text\":\"caf\xC3\xA9\"}"}},
        {"browser, Windows command line: carets around every special character",
         "curl ^\"https://api.example.org/v2/search?q=caf^%^C3^%^A9^&lang=fr^\" ^\n"
         "  -H ^\"accept: application/json^\" ^\n"
         "  -H ^\"content-type: application/json^\" ^\n"
         "  --data-raw ^\"^{^\\^\"query^\\^\":^\\^\"tea ^& cake^\\^\",^\\^\"limit^\\^\":10^}^\" ^\n"
         "  --compressed",
         {.method = "POST",
          .url = "https://api.example.org/v2/search",
          .params = {{"q", "caf\xC3\xA9"}, {"lang", "fr"}},
          .headers = {{"accept", "application/json"}},
          .body_type = "JSON",
          .body = R"({"query":"tea & cake","limit":10})"},
         {"--compressed"}},
        {"browser, Windows command line: a line break inside the data",
         "curl ^\"https://paste.example/new^\" ^\n"
         "  -H ^\"content-type: text/plain^\" ^\n"
         "  --data-raw ^\"line one^\n\nline two^\"",
         {.method = "POST",
          .url = "https://paste.example/new",
          .body_type = "Text",
          .body = "line one\nline two"}},
        {"browser, Windows command line: double quotes doubled inside quotes",
         "curl \"https://shop.example.com/cart/add\" ^\n"
         "  -X POST ^\n"
         "  -H \"Accept: */*\" ^\n"
         "  -H \"Content-Type: application/json\" ^\n"
         "  -H \"Cookie: cart=7f3a; consent=\"\"yes\"\"\" ^\n"
         "  --data-raw \"{\"\"sku\"\":\"\"A-100\"\",\"\"qty\"\":2}\"",
         {.method = "POST",
          .url = "https://shop.example.com/cart/add",
          .headers = {{"Accept", "*/*"}},
          .cookies = {{"cart", "7f3a"}, {"consent", "\"yes\""}},
          .body_type = "JSON",
          .body = R"({"sku":"A-100","qty":2})"}},
        {"browser, bash: Firefox puts --compressed first and the cookie in a header",
         "curl 'https://shop.example.com/api/cart' --compressed -X POST "
         "-H 'User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0' "
         "-H 'Accept: */*' -H 'Content-Type: application/json' -H 'Origin: https://shop.example.com' "
         "-H 'Connection: keep-alive' -H 'Cookie: cart=7f3a; consent=yes' -H 'Sec-Fetch-Dest: empty' "
         "--data-raw '{\"sku\":\"A-100\",\"qty\":2}'",
         {.method = "POST",
          .url = "https://shop.example.com/api/cart",
          .headers = {{"User-Agent",
                       "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0"},
                      {"Accept", "*/*"},
                      {"Origin", "https://shop.example.com"},
                      {"Connection", "keep-alive"},
                      {"Sec-Fetch-Dest", "empty"}},
          .cookies = {{"cart", "7f3a"}, {"consent", "yes"}},
          .body_type = "JSON",
          .body = R"({"sku":"A-100","qty":2})"},
         {"--compressed"}},
        {"browser, bash: Safari quotes the method and starts lines at the margin",
         "curl 'https://app.example.org/api/session' \\\n"
         "-X 'POST' \\\n"
         "-H 'Content-Type: application/json' \\\n"
         "-H 'Accept: application/json' \\\n"
         "--data-binary '{\"remember\":true}'",
         {.method = "POST",
          .url = "https://app.example.org/api/session",
          .headers = {{"Accept", "application/json"}},
          .body_type = "JSON",
          .body = R"({"remember":true})"}},
        {"API docs: a chat webhook with --data and a lower-case type name",
         "curl -X POST -H 'Content-type: application/json' --data '{\"text\":\"Hello, World!\"}' "
         "https://hooks.chat.example/services/T000/B000/XXXX",
         {.method = "POST",
          .url = "https://hooks.chat.example/services/T000/B000/XXXX",
          .body_type = "JSON",
          .body = R"({"text":"Hello, World!"})"}},
        {"API docs: an account id and token from the environment as -u",
         "curl -X POST \"https://api.sms.example/2010-04-01/Accounts/$ACCOUNT_SID/Messages.json\" \\\n"
         "  --data-urlencode \"Body=Hi there\" \\\n"
         "  --data-urlencode \"To=+15558675310\" \\\n"
         "  -u $ACCOUNT_SID:$AUTH_TOKEN",
         {.method = "POST",
          .url = "https://api.sms.example/2010-04-01/Accounts/{{ACCOUNT_SID}}/Messages.json",
          .auth = basic("{{ACCOUNT_SID}}", "{{AUTH_TOKEN}}"),
          .body_type = "Form URL-encoded",
          .body = "Body=Hi%20there&To=%2B15558675310"},
         {},
         {"ACCOUNT_SID", "AUTH_TOKEN"}},
        {"API docs: a JSON API with a key from the environment",
         "curl https://api.llm.example/v1/chat/completions \\\n"
         "  -H \"Content-Type: application/json\" \\\n"
         "  -H \"Authorization: Bearer $OPENAI_API_KEY\" \\\n"
         "  -d '{\n"
         "    \"model\": \"small-1\",\n"
         "    \"messages\": [{\"role\": \"user\", \"content\": \"Say this is a test!\"}]\n"
         "  }'",
         {.method = "POST",
          .url = "https://api.llm.example/v1/chat/completions",
          .auth = bearer("{{OPENAI_API_KEY}}"),
          .body_type = "JSON",
          .body = "{\n    \"model\": \"small-1\",\n    \"messages\": [{\"role\": \"user\", \"content\": "
                  "\"Say this "
                  "is a test!\"}]\n  }"},
         {},
         {"OPENAI_API_KEY"}},
        {"API docs: a search engine's -XGET, no scheme, data attached to -d",
         "curl -XGET 'localhost:9200/logs/_search?pretty' -H 'Content-Type: application/json' "
         "-d'{\"query\":{\"match_all\":{}}}'",
         {.method = "GET",
          .url = "localhost:9200/logs/_search",
          .params = {{"pretty", ""}},
          .body_type = "JSON",
          .body = R"({"query":{"match_all":{}}})"}},
        {"API docs: GitHub GET",
         "curl -L \\\n"
         "  -H \"Accept: application/vnd.github+json\" \\\n"
         "  -H \"Authorization: Bearer <YOUR-TOKEN>\" \\\n"
         "  -H \"X-GitHub-Api-Version: 2022-11-28\" \\\n"
         "  https://api.github.com/repos/OWNER/REPO/issues",
         {.method = "GET",
          .url = "https://api.github.com/repos/OWNER/REPO/issues",
          .headers = {{"Accept", "application/vnd.github+json"}, {"X-GitHub-Api-Version", "2022-11-28"}},
          .auth = bearer("<YOUR-TOKEN>"),
          .body_type = "None"},
         {"-L"}},
        {"API docs: GitHub POST with a token from the environment; -d without a type is a form",
         "curl -L \\\n"
         "  -X POST \\\n"
         "  -H \"Accept: application/vnd.github+json\" \\\n"
         "  -H \"Authorization: Bearer $GITHUB_TOKEN\" \\\n"
         "  https://api.github.com/repos/OWNER/REPO/issues \\\n"
         "  -d '{\"title\":\"Found a bug\",\"body\":\"I'\\''m having a problem.\",\"labels\":[\"bug\"]}'",
         {.method = "POST",
          .url = "https://api.github.com/repos/OWNER/REPO/issues",
          .headers = {{"Accept", "application/vnd.github+json"}},
          .auth = bearer("{{GITHUB_TOKEN}}"),
          .body_type = "Form URL-encoded",
          .body = R"({"title":"Found a bug","body":"I'm having a problem.","labels":["bug"]})"},
         {"-L"},
         {"GITHUB_TOKEN"}},
        {"API docs: a secret key as the user name, several -d joined with &",
         "curl https://api.payments.example/v1/charges \\\n"
         "  -u sk_test_4eC39HqLyjWDarjtT1zdp7dc: \\\n"
         "  -d amount=2000 \\\n"
         "  -d currency=usd \\\n"
         "  -d \"description=My First Test Charge (created for API docs)\"",
         {.method = "POST",
          .url = "https://api.payments.example/v1/charges",
          .auth = basic("sk_test_4eC39HqLyjWDarjtT1zdp7dc", ""),
          .body_type = "Form URL-encoded",
          .body = "amount=2000&currency=usd&description=My First Test Charge (created for API docs)"}},
        {"API docs: -G moves the data into the query",
         "curl -G https://api.payments.example/v1/charges \\\n"
         "  -u sk_test_4eC39HqLyjWDarjtT1zdp7dc: \\\n"
         "  -d limit=3 \\\n"
         "  --data-urlencode \"created[gte]=1700000000\" \\\n"
         "  --data-urlencode \"note=a&b c\"",
         {.method = "GET",
          .url = "https://api.payments.example/v1/charges",
          .params = {{"limit", "3"}, {"created[gte]", "1700000000"}, {"note", "a&b c"}},
          .auth = basic("sk_test_4eC39HqLyjWDarjtT1zdp7dc", ""),
          .body_type = "None"}},
        {"API docs: --json sets the content type and Accept",
         "curl --json '{\"name\":\"Ada\",\"role\":\"admin\"}' https://api.example.com/v1/users",
         {.method = "POST",
          .url = "https://api.example.com/v1/users",
          .headers = {{"Accept", "application/json"}},
          .body_type = "JSON",
          .body = R"({"name":"Ada","role":"admin"})"}},
        {"--json pieces are joined without a separator; a given Accept wins",
         "curl --json '{\"a\":' --json '1}' -H 'Accept: application/problem+json' https://api.example.com/v1",
         {.method = "POST",
          .url = "https://api.example.com/v1",
          .headers = {{"Accept", "application/problem+json"}},
          .body_type = "JSON",
          .body = R"({"a":1})"}},
        {"--data-urlencode in its three forms",
         "curl https://search.example.com/query --data-urlencode \"q=rock & roll\" "
         "--data-urlencode \"=raw value\" --data-urlencode \"plain text\"",
         {.method = "POST",
          .url = "https://search.example.com/query",
          .body_type = "Form URL-encoded",
          .body = "q=rock%20%26%20roll&raw%20value&plain%20text"}},
        {"-I asks for HEAD",
         "curl -I https://www.example.com/",
         {.method = "HEAD", .url = "https://www.example.com/", .body_type = "None"}},
        {"-X PUT with XML: a content type with parameters stays a header",
         "curl -X PUT \"https://dav.example.com/files/notes.xml\" -H \"Content-Type: text/xml; "
         "charset=utf-8\" "
         "--data-binary \"<note><to>Tove</to></note>\"",
         {.method = "PUT",
          .url = "https://dav.example.com/files/notes.xml",
          .headers = {{"Content-Type", "text/xml; charset=utf-8"}},
          .body_type = "XML",
          .body = "<note><to>Tove</to></note>"}},
        {"-b and a Cookie header both become cookie rows",
         "curl -b 'sid=31d4d96e407aad42; lang=en-US' -H 'Cookie: ab=1' https://www.example.com/account",
         {.method = "GET",
          .url = "https://www.example.com/account",
          .cookies = {{"sid", "31d4d96e407aad42"}, {"lang", "en-US"}, {"ab", "1"}},
          .body_type = "None"}},
        {"-b with a file name and a cookie jar",
         "curl -b cookies.txt -c cookies.txt https://example.com/",
         {.method = "GET", .url = "https://example.com/", .body_type = "None"},
         {"-b", "-c"}},
        {"-b with nothing only starts curl's cookie engine",
         "curl -b '' -L https://example.com/",
         {.method = "GET", .url = "https://example.com/", .body_type = "None"},
         {"-b", "-L"}},
        {"-F is a multipart form, which is not imported",
         "curl -F 'file=@photo.jpg' -F 'caption=Sunset' https://upload.example.com/images",
         {.method = "POST", .url = "https://upload.example.com/images", .body_type = "None"},
         {"-F", "-F"}},
        {"an unknown option is listed too",
         "curl --frobnicate https://example.com/",
         {.method = "GET", .url = "https://example.com/", .body_type = "None"},
         {"--frobnicate"}},
        {"short options clustered and values attached",
         "curl -sSLk -XPOST -H'X-Trace: 1' -uadmin:s3cret https://127.0.0.1:8443/api",
         {.method = "POST",
          .url = "https://127.0.0.1:8443/api",
          .headers = {{"X-Trace", "1"}},
          .auth = basic("admin", "s3cret"),
          .body_type = "None"},
         {"-s", "-S", "-L", "-k"}},
        {"options with values and no counterpart keep the URL apart",
         "curl -v -i --http2 -o out.json -w '%{http_code}' --max-time 10 --retry 3 "
         "https://status.example.com/",
         {.method = "GET", .url = "https://status.example.com/", .body_type = "None"},
         {"-v", "-i", "--http2", "-o", "-w", "--max-time", "--retry"}},
        {"Basic from an Authorization header",
         "curl -H 'Authorization: Basic YWxhZGRpbjpvcGVuc2VzYW1l' https://example.com/private",
         {.method = "GET",
          .url = "https://example.com/private",
          .auth = basic("aladdin", "opensesame"),
          .body_type = "None"}},
        {"another scheme stays a header, and wins over -u as in curl",
         "curl -u bob:pw -H 'Authorization: Digest username=\"bob\", realm=\"api\"' https://example.com/",
         {.method = "GET",
          .url = "https://example.com/",
          .headers = {{"Authorization", R"(Digest username="bob", realm="api")"}},
          .body_type = "None"},
         {"-u"}},
        {"an API key header and query parameters with dots",
         "curl -H \"X-API-Key: 9f8e7d6c\" \"https://api.weather.example/v1/forecast?lat=52.52&lon=13.41\"",
         {.method = "GET",
          .url = "https://api.weather.example/v1/forecast",
          .params = {{"lat", "52.52"}, {"lon", "13.41"}},
          .headers = {{"X-API-Key", "9f8e7d6c"}},
          .body_type = "None"}},
        {"$'...' escapes: line feed, tab, unicode, octal, hex, control",
         "curl https://x.example/notes -H 'Content-Type: text/plain' "
         "--data-binary $'first\\nsecond \\u00e9\\tend \\101\\x42 \\cA'",
         {.method = "POST",
          .url = "https://x.example/notes",
          .body_type = "Text",
          .body = "first\nsecond \xC3\xA9\tend AB \x01"}},
        {"double quotes: escapes and variables",
         "curl -H \"X-Note: say \\\"hi\\\" for \\$5, \\`x\\` and \\\\ \\q\" "
         "\"https://$HOST/api/${VERSION}/ping\"",
         {.method = "GET",
          .url = "https://{{HOST}}/api/{{VERSION}}/ping",
          .headers = {{"X-Note", "say \"hi\" for $5, `x` and \\ \\q"}},
          .body_type = "None"},
         {},
         {"HOST", "VERSION"}},
        {"backslashes outside quotes",
         "curl https://x.example/a\\ b -H X-A:\\ \\'quoted\\'",
         {.method = "GET",
          .url = "https://x.example/a b",
          .headers = {{"X-A", "'quoted'"}},
          .body_type = "None"}},
        {"a command substitution stays as text",
         "curl -H \"Authorization: Bearer $(gcloud auth print-access-token)\" "
         "https://compute.cloud.example/v1/projects",
         {.method = "GET",
          .url = "https://compute.cloud.example/v1/projects",
          .auth = bearer("$(gcloud auth print-access-token)"),
          .body_type = "None"},
         {},
         {},
         {"$(gcloud auth print-access-token)"}},
        {"what is left out is shown as written",
         "curl https://a.example/ \"https://b.example/$PATH_PART/{{x}}\" | jq '{{a}}'",
         {.method = "GET", .url = "https://a.example/", .body_type = "None"},
         {"https://b.example/{{PATH_PART}}/{{x}}", "| jq '{{a}}'"},
         {"PATH_PART"}},
        {"a pipe ends the command",
         "curl -s https://api.example.com/status | jq .",
         {.method = "GET", .url = "https://api.example.com/status", .body_type = "None"},
         {"-s", "| jq ."}},
        {"an unquoted & ends the command, as bash reads it",
         "curl https://api.example.com/items?page=2&per_page=50",
         {.method = "GET",
          .url = "https://api.example.com/items",
          .params = {{"page", "2"}},
          .body_type = "None"},
         {"&per_page=50"}},
        {"a redirection is not part of the command",
         "curl https://example.com/ -o /dev/null 2>/dev/null",
         {.method = "GET", .url = "https://example.com/", .body_type = "None"},
         {"-o", "2>/dev/null"}},
        {"a copied prompt",
         "$ curl https://example.com/",
         {.method = "GET", .url = "https://example.com/", .body_type = "None"}},
        {"a literal {{ is escaped for the variables",
         "curl -d '{{\"a\":1}}' https://x.example/",
         {.method = "POST",
          .url = "https://x.example/",
          .body_type = "Form URL-encoded",
          .body = "\\{{\"a\":1}}"}},
        {"comments, blank lines and CR LF line ends",
         "# list the users\r\n\r\ncurl https://example.com/users \\\r\n  -H 'Accept: application/json'\r\n# "
         "done\r\n",
         {.method = "GET",
          .url = "https://example.com/users",
          .headers = {{"Accept", "application/json"}},
          .body_type = "None"}},
        {"-A and -e are headers; a header given wins",
         "curl -A 'MyClient/1.0' -e 'https://ref.example/;auto' -H 'User-Agent: Other/2' "
         "https://example.com/",
         {.method = "GET",
          .url = "https://example.com/",
          .headers = {{"User-Agent", "Other/2"}, {"Referer", "https://ref.example/"}},
          .body_type = "None"}},
        {"--url, --url-query and -r",
         "curl --url https://example.com/search --url-query 'q=a b' --url-query '+raw=%2F' -r 0-499",
         {.method = "GET",
          .url = "https://example.com/search",
          .params = {{"q", "a b"}, {"raw", "/"}},
          .headers = {{"Range", "bytes=0-499"}},
          .body_type = "None"}},
        {"--next: only the first request",
         "curl https://a.example/one --next -X POST https://b.example/two",
         {.method = "GET", .url = "https://a.example/one", .body_type = "None"},
         {"--next"}},
        {"a second URL",
         "curl https://a.example/ https://b.example/",
         {.method = "GET", .url = "https://a.example/", .body_type = "None"},
         {"https://b.example/"}},
        {"a header that curl should leave out, and one with an empty value",
         "curl -H 'Accept:' -H 'X-Empty;' https://example.com/",
         {.method = "GET", .url = "https://example.com/", .headers = {{"X-Empty", ""}}, .body_type = "None"},
         {"Accept:"}},
        {"-G with -I: HEAD with a query",
         "curl -G -I -d 'q=1' https://x.example/",
         {.method = "HEAD", .url = "https://x.example/", .params = {{"q", "1"}}, .body_type = "None"}},
        {"a query that rows could not send again stays in the URL",
         "curl 'https://x.example/p?a=%zz&b=1#part'",
         {.method = "GET", .url = "https://x.example/p?a=%zz&b=1#part", .body_type = "None"}},
        {"a query with an empty name stays in the URL",
         "curl 'https://x.example/p?=x&b=1'",
         {.method = "GET", .url = "https://x.example/p?=x&b=1", .body_type = "None"}},
        {"a query: plus, escapes, a name without value, empty pieces and the fragment",
         "curl 'https://x.example/p?q=hello+world&sig=a%2Bb%3D&flag&&x=#top'",
         {.method = "GET",
          .url = "https://x.example/p#top",
          .params = {{"q", "hello world"}, {"sig", "a+b="}, {"flag", ""}, {"x", ""}},
          .body_type = "None"}},
        {"-X GET with data sends a body with GET",
         "curl -X GET https://search.example/_search -H 'Content-Type: application/json' -d '{\"size\":1}'",
         {.method = "GET",
          .url = "https://search.example/_search",
          .body_type = "JSON",
          .body = R"({"size":1})"}},
        {"data from a file is not read",
         "curl --data-binary @payload.json -H @headers.txt https://x.example/",
         {.method = "GET", .url = "https://x.example/", .body_type = "None"},
         {"--data-binary", "-H"}},
        {"Digest is not imported; the user still is",
         "curl --digest -u user:pass https://x.example/",
         {.method = "GET", .url = "https://x.example/", .auth = basic("user", "pass"), .body_type = "None"},
         {"--digest"}},
        {"--oauth2-bearer",
         "curl --oauth2-bearer mF_9.B5f-4.1JqM https://x.example/",
         {.method = "GET",
          .url = "https://x.example/",
          .auth = bearer("mF_9.B5f-4.1JqM"),
          .body_type = "None"}},
        {"-u without a password",
         "curl -u alice https://x.example/",
         {.method = "GET", .url = "https://x.example/", .auth = basic("alice", ""), .body_type = "None"}},
        {"a NUL from $'...' ends the word as it does for the program",
         "curl -H $'X-A: a\\0b' https://x.example/",
         {.method = "GET", .url = "https://x.example/", .headers = {{"X-A", "a"}}, .body_type = "None"}},
        {"-- ends the options",
         "curl -s -- -odd-path.example",
         {.method = "GET", .url = "-odd-path.example", .body_type = "None"},
         {"-s"}},
        {"unicode in the URL and a header",
         "curl 'https://例え.example/ページ?名前=値' -H 'X-Name: Zoë'",
         {.method = "GET",
          .url = "https://例え.example/ページ",
          .params = {{"名前", "値"}},
          .headers = {{"X-Name", "Zoë"}},
          .body_type = "None"}},
        {"--no- switches a flag off",
         "curl --no-progress-meter --no-keepalive https://x.example/",
         {.method = "GET", .url = "https://x.example/", .body_type = "None"},
         {"--no-progress-meter", "--no-keepalive"}},
        {"curl by path",
         "/usr/bin/curl https://x.example/",
         {.method = "GET", .url = "https://x.example/", .body_type = "None"}},
    };
    return cases;
}

TEST(CurlImport, RealCommands) {
    for (const auto& c : real_commands())
        expect_import(c);
}

TEST(CurlImport, WindowsBackslashesAreLiteralUnlessBeforeAQuote) {
    // The same characters read by each shell's rules.
    const std::string command = R"(curl -d "{\"dir\":\"C:\\temp\"}" https://x.example/)";
    auto windows = import_curl_command(command, CommandShell::WindowsCmd);
    ASSERT_TRUE(windows.has_value()) << windows.error().message;
    EXPECT_EQ(windows->entry.body, R"({"dir":"C:\\temp"})");
    auto bash = import_curl_command(command, CommandShell::Bash);
    ASSERT_TRUE(bash.has_value()) << bash.error().message;
    EXPECT_EQ(bash->entry.body, R"({"dir":"C:\temp"})");

    // 2n backslashes before a quote give n and the quote toggles; 2n+1 give n and a quote.
    auto counted =
        import_curl_command(R"(curl -H "X-A: a\\\"b\\" https://x.example/)", CommandShell::WindowsCmd);
    ASSERT_TRUE(counted.has_value()) << counted.error().message;
    EXPECT_EQ(counted->entry.headers, (Rows{{"X-A", R"(a\"b\)"}}));

    auto by_path =
        import_curl_command(R"(C:\Windows\System32\curl.exe https://x.example/)", CommandShell::WindowsCmd);
    ASSERT_TRUE(by_path.has_value()) << by_path.error().message;
    EXPECT_EQ(by_path->entry.url, "https://x.example/");
}

TEST(CurlImport, WindowsCommandEndsAtAnOperator) {
    auto got = import_curl_command("curl ^\n https://x.example/ > out.txt", CommandShell::Detect);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(got->entry.url, "https://x.example/");
    ASSERT_EQ(got->ignored.size(), 1u);
    EXPECT_EQ(got->ignored[0].text, "> out.txt");
}

struct BadCase {
    const char* what;
    std::string command;
    std::string message;
    std::size_t line;
    std::size_t column;
    CommandShell shell = CommandShell::Detect;
};

TEST(CurlImport, RefusesWithPlace) {
    const BadCase cases[] = {
        {"single quote", "curl 'https://x.example/", "This single quote is not closed (line 1, column 6)", 1,
         6},
        {"double quote on the second line", "curl https://x.example/ \\\n  -d \"abc",
         "This double quote is not closed (line 2, column 6)", 2, 6},
        {"$' quote", "curl -H $'abc", "This $' quote is not closed (line 1, column 9)", 1, 9},
        {"command substitution", "curl -H \"$(date\" x", "This $( is not closed (line 1, column 10)", 1, 10},
        {"backquote", "curl -H `date x", "This backquote is not closed (line 1, column 9)", 1, 9},
        {"${", "curl https://x/${HOST", "This ${ is not closed (line 1, column 16)", 1, 16},
        {"columns count characters", "curl 'é' \"ü", "This double quote is not closed (line 1, column 10)", 1,
         10},
        {"missing value", "curl https://x.example/ -X", "-X needs a value (line 1, column 25)", 1, 25},
        {"missing long value", "curl https://x.example/ --header",
         "--header needs a value (line 1, column 25)", 1, 25},
        {"not curl", "wget https://x.example/", "The command does not start with curl (line 1, column 1)", 1,
         1},
        {"not curl after blank lines", "\n\n  http https://x.example/",
         "The command does not start with curl (line 3, column 3)", 3, 3},
        {"empty", "", "The text holds no curl command.", 0, 0},
        {"only a comment", "# nothing here\n", "The text holds no curl command.", 0, 0},
        {"no URL", "curl -s -H 'Accept: */*'", "The command has no URL.", 0, 0},
        {"not UTF-8", "curl -d $'\\xff' https://x/", "This word is not UTF-8 text (line 1, column 9)", 1, 9},
        {"not UTF-8 by octal", "curl -d $'\\376' https://x/",
         "This word is not UTF-8 text (line 1, column 9)", 1, 9},
        {"a lone continuation byte", "curl -d $'\\x80' https://x/",
         "This word is not UTF-8 text (line 1, column 9)", 1, 9},
        {"raw bytes that are not UTF-8", "curl https://x/\xC3(", "The text is not UTF-8.", 0, 0},
        {"Windows quote broken by a line end", "curl \"https://x.example/ ^\n -H a",
         "This double quote is not closed (line 1, column 6)", 1, 6, CommandShell::WindowsCmd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = import_curl_command(c.command, c.shell);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().message, c.message);
        EXPECT_EQ(got.error().line, c.line);
        EXPECT_EQ(got.error().column, c.column);
    }
}

TEST(CurlImport, OneMessageForEverythingLeftOut) {
    auto got = import_curl_command("curl -sk --compressed -F a=b -b jar.txt -H \"X-T: $TOKEN\" "
                                   "-H \"X-D: $(date +%s)\" https://x.example/ | head");
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(
        curl_import_message(*got),
        "Not imported: -s, -k, --compressed (no counterpart in a Larkspan request); -F (multipart forms are "
        "not supported); -b (reads a file); | head (not part of the curl command). Shell variables became "
        "variables: {{TOKEN}}. Kept as text, not run: $(date +%s).");

    auto clean = import_curl_command("curl https://x.example/");
    ASSERT_TRUE(clean.has_value());
    EXPECT_EQ(curl_import_message(*clean), "");
}

TEST(CurlImport, SecretsNeverAppearInTheIgnoredList) {
    auto got = import_curl_command("curl -U proxyuser:proxysecret --pass keypass -x http://u:pw@proxy:3128 "
                                   "-u a:b -H 'Authorization: Bearer t0ken' https://x.example/");
    ASSERT_TRUE(got.has_value()) << got.error().message;
    const std::string message = curl_import_message(*got);
    for (const char* secret : {"proxysecret", "keypass", "pw@", "a:b"})
        EXPECT_EQ(message.find(secret), std::string::npos) << secret;
    EXPECT_EQ(got->entry.auth, bearer("t0ken"));
}

// Damaged commands never crash the reader, and whatever it accepts is UTF-8 text without its
// internal marks.
TEST(CurlImport, SurvivesDamagedCommands) {
    std::mt19937 engine(20261221);
    const std::string noise = "'\"\\$^`(){}[]|&;<>#@=:- \n\t\r%+aZ0\xC3\xA9";
    std::size_t accepted = 0;
    for (const auto& c : real_commands()) {
        for (int n = 0; n < 150; ++n) {
            std::string text = c.command;
            const int edits = 1 + static_cast<int>(engine() % 4);
            for (int e = 0; e < edits && !text.empty(); ++e) {
                const std::size_t at = engine() % text.size();
                switch (engine() % 3) {
                case 0:
                    text.insert(at, 1, noise[engine() % noise.size()]);
                    break;
                case 1:
                    text.erase(at, 1 + engine() % 3);
                    break;
                default:
                    text[at] = noise[engine() % noise.size()];
                }
            }
            for (const CommandShell shell : {CommandShell::Bash, CommandShell::WindowsCmd}) {
                const auto got = import_curl_command(text, shell);
                if (!got) {
                    EXPECT_FALSE(got.error().message.empty());
                    continue;
                }
                ++accepted;
                const HistoryEntry& e = got->entry;
                std::vector<std::string> texts = {e.method,
                                                  e.url,
                                                  e.body,
                                                  e.auth.username,
                                                  e.auth.password,
                                                  e.auth.token,
                                                  curl_import_message(*got)};
                for (const auto* rows : {&e.params, &e.headers, &e.cookies})
                    for (const auto& row : *rows) {
                        texts.push_back(row.key);
                        texts.push_back(row.value);
                    }
                for (const auto& t : texts) {
                    ASSERT_TRUE(is_valid_utf8(t)) << ::testing::PrintToString(text);
                    ASSERT_EQ(t.find_first_of("\xFE\xFF"), std::string::npos)
                        << ::testing::PrintToString(text);
                }
            }
        }
    }
    EXPECT_GT(accepted, 1000u);
}

TEST(CurlImport, RecognisesPastedCommands) {
    const std::pair<const char*, bool> cases[] = {
        {"curl https://x", true}, {"  curl\n  -s x", true},  {"$ curl x", true},
        {"CURL x", true},         {"curl.exe x", true},      {"curl", true},
        {"curly braces", false},  {"https://x/curl", false}, {"", false},
        {"wget x", false},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(looks_like_curl_command(text), want);
    }
}

} // namespace
