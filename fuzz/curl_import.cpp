// A pasted curl command, read as bash and as the Windows command line would read it. What imports
// holds only UTF-8 text whose references are the command's shell variables; a failure has its
// place; the command exported from the imported record imports with the same method, body and
// auth; and a second export and import changes nothing (the first adds the transport's headers).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "http/curl_export.hpp"
#include "http/curl_import.hpp"
#include "model/text.hpp"
#include "model/variables.hpp"

using namespace larkspan;

namespace {

// Every text of the record, named for the report.
std::vector<std::pair<std::string, const std::string*>> texts_of(const HistoryEntry& e) {
    std::vector<std::pair<std::string, const std::string*>> texts = {
        {"method", &e.method},          {"url", &e.url},
        {"body_type", &e.body_type},    {"body", &e.body},
        {"username", &e.auth.username}, {"password", &e.auth.password},
        {"token", &e.auth.token},       {"key", &e.auth.key},
        {"value", &e.auth.value}};
    for (const auto* rows : {&e.params, &e.headers, &e.cookies})
        for (const auto& row : *rows) {
            texts.emplace_back("row key", &row.key);
            texts.emplace_back("row value", &row.value);
        }
    return texts;
}

bool ends_with_place(const CurlImportFailure& failure) {
    const std::string place =
        " (line " + std::to_string(failure.line) + ", column " + std::to_string(failure.column) + ")";
    return failure.message.ends_with(place);
}

void check_failure(const CurlImportFailure& failure, std::string_view text) {
    FUZZ_CHECK(!failure.message.empty(), "empty failure");
    FUZZ_CHECK((failure.line == 0) == (failure.column == 0), failure.message);
    if (failure.line == 0) {
        FUZZ_CHECK(failure.message.find("(line ") == std::string::npos, failure.message);
        return;
    }
    FUZZ_CHECK(ends_with_place(failure), failure.message);
    std::size_t lines = 1;
    for (const char c : text)
        lines += c == '\n';
    FUZZ_CHECK(failure.line <= lines, failure.message);
}

void check_texts(const CurlImport& import) {
    for (const auto& [what, text] : texts_of(import.entry)) {
        FUZZ_CHECK(is_valid_utf8(*text), what + " is not UTF-8: " + *text);
        // The only references are the shell variables; "{{" of the command itself is escaped.
        for (const auto& reference : variable_references(*text))
            FUZZ_CHECK(std::ranges::find(import.variables, reference.name) != import.variables.end(),
                       what + " refers to {{" + reference.name + "}}, no shell variable: " + *text);
    }
    for (const auto& part : import.ignored)
        FUZZ_CHECK(is_valid_utf8(part.text) && is_valid_utf8(part.reason), "ignored part: " + part.text);
    for (const auto& name : import.variables)
        FUZZ_CHECK(is_variable_name(name), "variable name: " + name);
    for (const auto& kept : import.kept_as_text)
        FUZZ_CHECK(is_valid_utf8(kept), "kept text: " + kept);
    FUZZ_CHECK(is_valid_utf8(curl_import_message(import)), curl_import_message(import));
}

// The record as the export sees it: every variable given a value, escapes undone.
std::expected<HistoryEntry, VariableFailure> applied(const CurlImport& import) {
    std::vector<Variable> variables;
    for (const auto& name : import.variables)
        variables.push_back({name, "v" + name});
    auto done = apply_variables(import.entry, variables);
    if (!done) return std::unexpected(done.error());
    return std::move(done->entry);
}

// What the export says of the auth comes back; an auth that sends nothing is none, and a header
// value loses its outer blanks.
bool same_auth(const Auth& sent, const Auth& back) {
    if (sent.kind == AuthKind::Basic && sent.username.empty() && sent.password.empty())
        return back.kind == AuthKind::None;
    if (sent.kind == AuthKind::Bearer) {
        const std::string_view token = trim_white_space(sent.token);
        return token.empty() ? back.kind == AuthKind::None
                             : back.kind == AuthKind::Bearer && back.token == token;
    }
    return back == sent;
}

void check_round_trip(const CurlImport& first, bool multi_line) {
    auto sent = applied(first);
    FUZZ_CHECK(sent.has_value(), sent.error().message + " in " + sent.error().field);
    const auto command = export_curl_command(*sent, {.include_secrets = true, .multi_line = multi_line});
    if (!command) return; // what sending would refuse is no command either

    const auto second = import_curl_command(*command, CommandShell::Bash);
    FUZZ_CHECK(second.has_value(), second.error().message + "\ncommand: " + *command);
    FUZZ_CHECK(second->variables.empty() && second->kept_as_text.empty(), "command: " + *command);
    auto resent = applied(*second);
    FUZZ_CHECK(resent.has_value(), "command: " + *command);

    const HistoryEntry& a = *sent;
    const HistoryEntry& b = *resent;
    // Sending trims the method.
    FUZZ_CHECK(b.method == trim_white_space(a.method), "method " + b.method + "\ncommand: " + *command);
    FUZZ_CHECK(same_auth(a.auth, b.auth), "auth\ncommand: " + *command);
    // An empty body is sent as none, and a HEAD request sends none.
    if (a.body_type != "None" && !a.body.empty() && a.method != "HEAD")
        FUZZ_CHECK(b.body == a.body && b.body_type == a.body_type,
                   "body " + b.body_type + " " + b.body + "\ncommand: " + *command);

    // The first command adds the transport's own headers as rows; from then on nothing changes.
    const auto again = export_curl_command(b, {.include_secrets = true, .multi_line = multi_line});
    FUZZ_CHECK(again.has_value(), again.error() + "\ncommand: " + *command);
    const auto third = import_curl_command(*again, CommandShell::Bash);
    FUZZ_CHECK(third.has_value(), third.error().message + "\ncommand: " + *again);
    FUZZ_CHECK(third->entry == second->entry, "imported otherwise the second time:\n" + *again);
    auto last = applied(*third);
    FUZZ_CHECK(last.has_value(), "command: " + *again);
    const auto stable = export_curl_command(*last, {.include_secrets = true, .multi_line = multi_line});
    FUZZ_CHECK(stable.has_value() && *stable == *again, "exported otherwise:\n" + *again);
}

void check(std::string_view text, CommandShell shell, bool multi_line) {
    const auto import = import_curl_command(text, shell);
    if (!import) {
        check_failure(import.error(), text);
        return;
    }
    FUZZ_CHECK(is_valid_utf8(text), "text that is not UTF-8 imported");
    FUZZ_CHECK(import->entry.timestamp == 0 && !import->entry.status && !import->entry.error &&
                   !import->entry.elapsed_ms,
               "an outcome imported");
    check_texts(*import);
    check_round_trip(*import, multi_line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(text, CommandShell::Bash, size % 2 == 0);
    check(text, CommandShell::WindowsCmd, size % 2 == 1);
    (void)looks_like_curl_command(text);
    return 0;
}
