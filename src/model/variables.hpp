#pragma once
// {{name}} references in the texts of a request: replaced from a list of variables and the
// built-ins at send time, found under a position for the hover, and secrets masked. Text is
// replaced, never evaluated: a value that holds "{{x}}" is written as it is.
//
// A reference is "{{", optional spaces, a name, optional spaces, "}}". A name is one or more of
// A-Z a-z 0-9 _ . - ; the built-ins start with '$'. Anything else between braces (JSON, a
// template's own syntax) is no reference and stays as it is. "\{{" writes a literal "{{".
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace larkspan {

struct Variable {
    std::string name;
    std::string value;
    bool enabled = true;
    bool secret = false;
    bool operator==(const Variable&) const = default;
};

inline constexpr std::string_view SECRET_MASK =
    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2"
    "\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"; // eight U+2022

enum class SecretForm : std::uint8_t {
    Value,       // what is sent
    Masked,      // SECRET_MASK instead of a secret variable's value, for what is shown
    Placeholder, // secret_placeholder(name) instead, for a command shared without its secrets
};

struct VariableOptions {
    SecretForm secrets = SecretForm::Value;
    std::function<std::int64_t()> clock; // Unix seconds for {{$timestamp}}; empty: the system clock
    std::function<std::uint64_t()>
        random; // 64 random bits for {{$uuid}} and {{$randomInt}}; empty: the system's
};

struct VariableFailure {
    std::string message;      // exactly "unknown variable {{name}}"
    std::string name;         // as written between the braces, without spaces
    std::string field;        // which text of a request ("URL", "header Accept", ...); empty for one text
    std::size_t position = 0; // byte offset of the reference's "{{" in that text
    bool operator==(const VariableFailure&) const = default;
};

struct Substitution {
    std::string text;
    std::vector<std::string> secrets; // names of the secret variables used, once each, in order
    bool operator==(const Substitution&) const = default;
};

// Whether a user variable may have this name (the built-ins' '$' is not allowed).
[[nodiscard]] bool is_variable_name(std::string_view name);

// The text with every reference replaced; an unknown or disabled variable is a failure. The first
// enabled variable of a name counts. Each built-in reference draws a new value.
[[nodiscard]] std::expected<Substitution, VariableFailure>
substitute_variables(std::string_view text, const std::vector<Variable>& variables,
                     const VariableOptions& options = {});

struct UsedSecret {
    std::string name;
    std::string value;
    bool operator==(const UsedSecret&) const = default;
};

struct AppliedRequest {
    HistoryEntry entry;
    std::vector<UsedSecret> secrets; // each secret variable used, once, in order of first use
    bool operator==(const AppliedRequest&) const = default;
};

// The entry with its variables replaced in what a send uses: the URL, the keys and values of the
// included rows, the fields of the selected auth kind and the body unless the body type is None.
// Everything else (method, excluded rows, other auth fields, the outcome) stays as written, so a
// reference there never stops a send.
[[nodiscard]] std::expected<AppliedRequest, VariableFailure>
apply_variables(const HistoryEntry& entry, const std::vector<Variable>& variables,
                const VariableOptions& options = {});

struct VariableReference {
    std::string name;      // "host", "$uuid"
    std::size_t begin = 0; // the first '{', in UTF-16 code units as text boxes count positions
    std::size_t end = 0;   // one past the last '}'
    bool operator==(const VariableReference&) const = default;
};

// Every reference of the text, in order; an escaped "\{{" is none.
[[nodiscard]] std::vector<VariableReference> variable_references(std::string_view text);

// The reference that covers the character at this position (UTF-16 code units), if any.
[[nodiscard]] std::optional<VariableReference> variable_at(std::string_view text, std::size_t position);

// "YOUR_" and the name in capitals, other characters as '_': {{api-key}} gives YOUR_API_KEY.
// Made of characters that need no quoting in a URL or a shell.
[[nodiscard]] std::string secret_placeholder(std::string_view name);

// SECRET_MASK for a value that is not empty: the mask has one length, so it tells nothing.
[[nodiscard]] std::string mask_secret(std::string_view value);

// The hover text for a reference's name: "{{host}} = api.example.com", "{{token}} = ••••••••",
// "{{$uuid}}: ...", "{{host}} is disabled" or "unknown variable {{host}}".
[[nodiscard]] std::string describe_variable(std::string_view name, const std::vector<Variable>& variables);

// "{{" written as "\{{", so that substitution gives back exactly this text.
[[nodiscard]] std::string escape_variable_braces(std::string_view text);

} // namespace larkspan
