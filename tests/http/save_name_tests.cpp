/*
 * Checks the steps that turn a response into a file name for saving it, using tables of inputs
 * with their expected names. One step reads a name from a Content-Disposition value, another takes
 * the decoded last segment of a URL, and a third rewrites an arbitrary name so that it is no
 * longer a path or a device name. The last test runs the whole choice: header first, then URL,
 * then a fixed word, with an extension taken from the content type where the name has none.
 * Percent-decoding can bring separators back into a name, so the extraction results still need the
 * rewriting step before use.
 */
#include <gtest/gtest.h>

#include "http/save_name.hpp"
#include "model/text.hpp"

using namespace larkspan;

TEST(SaveName, ContentDispositionForms) {
    struct Case {
        std::string_view value;
        // No value means the header yields no name: the parameter is missing or empty, its quote
        // is never closed, or nothing follows the last separator, as in "dir/".
        std::optional<std::string> name;
    } cases[] = {
        {"attachment; filename=report.pdf", "report.pdf"},
        {"attachment; filename=\"annual report.pdf\"", "annual report.pdf"},
        {"inline; FILENAME = \"a.txt\" ", "a.txt"},
        {"attachment; filename=\"say \\\"hi\\\".txt\"", "say \"hi\".txt"},
        {"attachment; filename=\"semi;colon.txt\"; size=3", "semi;colon.txt"},
        {"attachment; filename*=UTF-8''na%C3%AFve%20file.txt", "na\u00efve file.txt"},
        {"attachment; filename*=utf-8'en'%E2%82%AC%20rates.csv", "\u20ac rates.csv"},
        {"attachment; filename*=ISO-8859-1''caf%E9.txt", "caf\u00e9.txt"},
        // The extended form wins wherever it stands; an unreadable one falls back to the plain.
        {"attachment; filename=\"euro.txt\"; filename*=UTF-8''%E2%82%AC.txt", "\u20ac.txt"},
        {"attachment; filename*=UTF-8''%E2%82%AC.txt; filename=\"euro.txt\"", "\u20ac.txt"},
        {"attachment; filename*=UTF-8''%FF%FE.txt; filename=plain.txt", "plain.txt"},
        {"attachment; filename*=UTF-8''bad%2.txt; filename=plain.txt", "plain.txt"},
        {"attachment; filename*=KOI8-R''%C1.txt; filename=plain.txt", "plain.txt"},
        {"attachment; filename*=no-quotes.txt; filename=plain.txt", "plain.txt"},
        {"attachment; filename=first.txt; filename=second.txt", "first.txt"},
        // Directories in the name are dropped, whichever separator.
        {"attachment; filename=\"../../.bashrc\"", ".bashrc"},
        {"attachment; filename=\"C:\\\\Windows\\\\evil.dll\"", "evil.dll"},
        {"attachment; filename*=UTF-8''..%2F..%2Fetc%2Fpasswd", "passwd"},
        {"attachment; filename=\"dir/\"", std::nullopt},
        {"attachment", std::nullopt},
        {"attachment; size=12", std::nullopt},
        {"attachment; filename=", std::nullopt},
        {"attachment; filename=\"\"", std::nullopt},
        {"attachment; filename=\"unterminated.txt", std::nullopt},
        {"attachment; filename", std::nullopt},
        {"", std::nullopt},
        {"attachment; filename=\"\xC3(.txt\"", "\uFFFD(.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Comparing optionals keeps a missing name distinct from an empty one, so returning ""
        // where nullopt is expected fails.
        EXPECT_EQ(content_disposition_name(c.value), c.name);
    }
}

// The URL is split before it is decoded. In "..%2F..%2Fetc%2Fpasswd" the encoded slashes do not
// count as separators, so the whole decoded "../../etc/passwd" comes back. Malformed escapes such
// as "%zz" stay as written, and bytes that are not UTF-8 become U+FFFD.
TEST(SaveName, LastPathSegment) {
    struct Case {
        // An empty segment stands for a URL that ends in a slash, has no path, or has its slash
        // only in the query, as in "?x=/y.txt".
        std::string_view url, segment;
    } cases[] = {
        {"https://example.com/files/report.pdf", "report.pdf"},
        {"https://example.com/files/report.pdf?download=1#top", "report.pdf"},
        {"https://example.com/a%20b%C3%A9.txt", "a b\u00e9.txt"},
        {"https://example.com/files/", ""},
        {"https://example.com", ""},
        {"https://example.com?x=/y.txt", ""},
        {"https://user@example.com:8080/v1/items", "items"},
        {"https://example.com/doc.pdf;jsessionid=ABC", "doc.pdf"},
        {"https://example.com/100%", "100%"},
        {"https://example.com/%zz.txt", "%zz.txt"},
        {"https://example.com/..%2F..%2Fetc%2Fpasswd", "../../etc/passwd"},
        {"https://example.com/%FF", "\uFFFD"},
        {"/relative/name.json", "name.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(last_path_segment(c.url), c.segment);
    }
}

// Separators, control characters and reserved punctuation become one underscore apiece, while dots
// and white space at either end are dropped. So "../../etc/passwd" loses its leading dots and
// gives "_.._etc_passwd". A name made of nothing but dots and spaces ends up empty, which callers
// must handle.
TEST(SaveName, SanitizedNamesAreNeverPaths) {
    struct Case {
        // The input with an embedded NUL passes its length of 12 explicitly, because a view built
        // from the bare literal would end at the NUL.
        std::string_view in;
        std::string out;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..", ""},
        {".", ""},
        {"...", ""},
        {"  . .. ", ""},
        {".bashrc", "bashrc"},
        {"..\\..\\boot.ini", "_.._boot.ini"},
        {"name.", "name"},
        {"name . ", "name"},
        {"a/b\\c", "a_b_c"},
        {std::string_view("nul\0byte.txt", 12), "nul_byte.txt"},
        {"line\nbreak\r.txt", "line_break_.txt"},
        {"tab\there", "tab_here"},
        {"del\x7F.txt", "del_.txt"},
        {"c1\u0085.txt", "c1_.txt"},
        {"what?<>:\"|*.txt", "what_______.txt"},
        // Bidirectional controls would show "txt.exe" as "exe.txt".
        {"invoice\u202Etxt.exe", "invoicetxt.exe"},
        {"\u2066a\u2069.txt", "a.txt"},
        {"\xC3(bad.txt", "\uFFFD(bad.txt"},
        {"\u00A0\u3000wide space.txt\u2003", "wide space.txt"},
        {"CON", "_CON"},
        {"con.txt", "_con.txt"},
        {"Lpt9.log", "_Lpt9.log"},
        {"com0.txt", "com0.txt"},
        {"console.txt", "console.txt"},
        {"caf\u00e9 \u20ac.txt", "caf\u00e9 \u20ac.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const std::string out = sanitize_file_name(c.in);
        EXPECT_EQ(out, c.out);
        // A second pass must change nothing: "CON" becomes "_CON", which must not gain another
        // underscore.
        EXPECT_EQ(sanitize_file_name(out), out) << "not idempotent";
    }
}

// The limit counts bytes, and the extension's bytes are reserved before the stem is cut.
TEST(SaveName, LongNamesKeepTheirExtensionAndCharacters) {
    const std::string long_stem(300, 'a');
    const std::string out = sanitize_file_name(long_stem + ".json");
    // The input is 305 bytes. Five go to ".json", and the stem fills the rest of the limit
    // exactly.
    EXPECT_EQ(out, std::string(SAVE_NAME_LIMIT - 5, 'a') + ".json");

    // Two-byte characters: the cut never splits one.
    std::string accents;
    // 150 characters of two bytes make a 300-byte stem.
    for (int i = 0; i < 150; ++i)
        accents += "\u00e9";
    const std::string cut = sanitize_file_name(accents + ".txt");
    // This is a bound, not an equality: if the room before ".txt" is an odd number of bytes, the
    // cut gives one up to keep the last character whole.
    EXPECT_LE(cut.size(), SAVE_NAME_LIMIT);
    EXPECT_TRUE(is_valid_utf8(cut));
    EXPECT_TRUE(cut.ends_with("\u00e9.txt"));

    // A long "extension" is part of the stem.
    const std::string dotted = sanitize_file_name("a." + std::string(300, 'b'));
    EXPECT_EQ(dotted, "a." + std::string(SAVE_NAME_LIMIT - 2, 'b'));
    // A cut that leaves a trailing dot drops it.
    EXPECT_EQ(sanitize_file_name(std::string(SAVE_NAME_LIMIT - 5, 'x') + "....." + "yyyyyyyyyy.txt"),
              std::string(SAVE_NAME_LIMIT - 5, 'x') + ".txt");
    // A cut that leaves a device name keeps it from being one, and sanitizing again changes nothing.
    const std::string device = sanitize_file_name("CON" + std::string(SAVE_NAME_LIMIT, ' ') + "x.txt");
    // The cut removes the "x" and leaves "CON" followed by spaces. Trimming those exposes the
    // device name, so the device check has to hold for the shortened stem, not just for the input.
    EXPECT_EQ(device, "_CON.txt");
    EXPECT_EQ(sanitize_file_name(device), device);
}

// A source whose name sanitizes to nothing counts as absent. A disposition of ".." falls through
// to the URL, and a URL segment "%2E%2E" falls through to "response". An extension already present
// wins over the content type: "users.json" sent as text/plain keeps its name. An unknown type adds
// none.
TEST(SaveName, SuggestionFromDispositionThenUrlThenResponse) {
    struct Case {
        const char* what;
        std::string_view url;
        std::vector<NameValue> headers;
        std::string name;
    } cases[] = {
        {"disposition", "https://h/x/y.bin", {{"content-disposition", "attachment; filename=\"r.csv\""}}, "r.csv"},
        {"disposition without extension gets the type's",
         "https://h/x",
         {{"content-type", "application/pdf"}, {"content-disposition", "attachment; filename=report"}},
         "report.pdf"},
        {"url segment", "https://h/api/users.json?page=2", {{"content-type", "text/plain"}}, "users.json"},
        {"url segment with a type", "https://h/api/users", {{"content-type", "application/json; charset=utf-8"}},
         "users.json"},
        {"vendor json", "https://h/api/users", {{"content-type", "application/vnd.api+json"}}, "users.json"},
        {"text type", "https://h/api/notes", {{"content-type", "text/x-log"}}, "notes.txt"},
        {"unknown type", "https://h/api/blob", {{"content-type", "application/x-acme"}}, "blob"},
        {"nothing", "https://h/", {}, "response"},
        {"nothing but the type", "https://h/", {{"content-type", "image/png"}}, "response.png"},
        {"hostile disposition falls back", "https://h/a/data.xml",
         {{"content-disposition", "attachment; filename=\"..\""}}, "data.xml"},
        {"hostile segment", "https://h/%2E%2E", {{"content-type", "text/html"}}, "response.html"},
        {"dot file segment", "https://h/.env", {}, "env"},
        {"header names in any case", "https://h/", {{"Content-Disposition", "inline; filename=a.txt"}}, "a.txt"},
        {"a name is kept as the sender wrote it", "https://h/", {{"content-disposition", "attachment; filename=v1.2"}},
         "v1.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(suggest_save_name(c.url, c.headers), c.name);
    }
}
