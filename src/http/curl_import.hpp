#pragma once
// Reading a curl command line (as browsers' "Copy as cURL" and API documentation write it) into
// the request record that the editor loads. Pure: reads no file and runs nothing, whatever the
// command asks for.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace larkspan {

// How the command's words are quoted. Detect picks the Windows command line when the text has a
// caret line continuation or a caret-escaped double quote, else bash.
enum class CommandShell : std::uint8_t { Detect, Bash, WindowsCmd };

// Something in the command that the record cannot hold. `text` is the option as written ("-k",
// "--compressed"), an extra word, or the text after the command ("| jq ."); an option's value is
// never repeated here, because it may be a credential.
struct IgnoredPart {
    std::string text;
    std::string reason;
    bool operator==(const IgnoredPart&) const = default;
};

struct CurlImport {
    HistoryEntry entry;                    // timestamp 0, no outcome
    std::vector<IgnoredPart> ignored;      // in command order
    std::vector<std::string> variables;    // shell variables ($NAME, ${NAME}) now written {{NAME}}
    std::vector<std::string> kept_as_text; // shell expansions that cannot be evaluated ($(...), `...`)
    bool operator==(const CurlImport&) const = default;
};

struct CurlImportFailure {
    std::string message;    // ends with "(line L, column C)" when there is a place
    std::size_t line = 0;   // 1-based; 0 when the failure has no place
    std::size_t column = 0; // 1-based, in characters
    bool operator==(const CurlImportFailure&) const = default;
};

// The record that sends what the command sends, with everything it could not hold listed.
// A literal "{{" in the command is written "\{{" so that variables do not change it.
[[nodiscard]] std::expected<CurlImport, CurlImportFailure>
import_curl_command(std::string_view text, CommandShell shell = CommandShell::Detect);

// One text for the ignored parts, the variables and the kept expansions; empty when all of the
// command was imported.
[[nodiscard]] std::string curl_import_message(const CurlImport& import);

// Whether pasted text is meant as a curl command: its first word is curl (after a "$ " prompt).
[[nodiscard]] bool looks_like_curl_command(std::string_view text);

} // namespace larkspan
