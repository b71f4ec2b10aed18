/*
 * Scans request texts for double-brace references, replaces them, and describes them for the
 * hover. substitute_variables and variable_references share escaped_at, opens_at and reference_at
 * and step over text alike, so the hover finds the references a send replaces. apply_variables
 * runs the substitution field by field over a copy of a request, gathers the secrets used and
 * stops at the first failure. User variables are looked up through find_enabled, which returns
 * pointers into the caller's vector. The one state kept between calls is the random engine,
 * guarded by a mutex.
 */
#include "model/variables.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>

namespace larkspan {
namespace {

constexpr std::uint64_t RANDOM_INT_SPAN = 1001; // {{$randomInt}} is 0 to 1000, both included

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A reference starting at the "{{" at `at`: its name and where it ends, or nothing.
struct Match {
    std::string_view name;
    std::size_t end = 0; // one past "}}"
};

// `at` must be where opens_at holds, so at + 2 stays within the text. "{{ host }}" at 0 gives the
// name host and end 10; "{{}}" and "{{$}}" have no name character after the optional '$' and give
// nothing.
std::optional<Match> reference_at(std::string_view text, std::size_t at) {
    std::size_t i = at + 2;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    const std::size_t name_start = i;
    if (i < text.size() && text[i] == '$') ++i;
    const std::size_t chars_start = i;
    while (i < text.size() && is_name_char(text[i]))
        ++i;
    if (i == chars_start) return std::nullopt;
    const std::string_view name = text.substr(name_start, i - name_start);
    while (i < text.size() && is_blank(text[i]))
        ++i;
    // substr clips at the end of the text, so an unclosed reference compares unequal here.
    if (text.substr(i, 2) != "}}") return std::nullopt;
    return Match{name, i + 2};
}

bool opens_at(std::string_view text, std::size_t i) {
    return text.substr(i, 2) == "{{";
}
bool escaped_at(std::string_view text, std::size_t i) {
    return text.substr(i, 3) == "\\{{";
}

// Thread-safe: a send may resolve on any thread.
std::uint64_t system_random() {
    static std::mutex mutex;
    // Initialised once, seeded with one device draw in the upper half and another in the lower.
    // Each engine() call changes its state, hence the lock.
    static std::mt19937_64 engine{[] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }()};
    std::lock_guard hold(mutex);
    return engine();
}

std::int64_t system_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string uuid_v4(std::uint64_t high, std::uint64_t low) {
    // Bits 12 to 15 of the high word print as digit 12 counted from 0, right after the second
    // dash; setting them to 4 marks the version. The top two bits of the low word become 10, so
    // digit 16 is 8, 9, a or b.
    high = (high & ~0xF000ULL) | 0x4000ULL;               // version 4
    low = (low & ~(0xC000ULL << 48)) | (0x8000ULL << 48); // variant 10
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
        const std::uint64_t word = i < 16 ? high : low;
        const int shift = 60 - 4 * (i % 16);
        out += HEX[(word >> shift) & 0xF];
    }
    return out;
}

std::optional<std::string> built_in(std::string_view name, const VariableOptions& options) {
    const auto random = [&] { return options.random ? options.random() : system_random(); };
    if (name == "$timestamp") return std::to_string(options.clock ? options.clock() : system_seconds());
    if (name == "$randomInt") return std::to_string(random() % RANDOM_INT_SPAN);
    if (name == "$uuid") {
        // Drawn in its own statement because the evaluation order of arguments is unspecified; a
        // fixed sequence from options.random then gives a fixed UUID.
        const std::uint64_t high = random();
        return uuid_v4(high, random());
    }
    return std::nullopt;
}

// Returns a pointer into `variables`, valid until that vector changes, or null. A disabled entry
// is passed over, so an enabled one of the same name later in the list still counts.
const Variable* find_enabled(std::string_view name, const std::vector<Variable>& variables) {
    const auto it =
        std::ranges::find_if(variables, [&](const Variable& v) { return v.enabled && v.name == name; });
    return it == variables.end() ? nullptr : &*it;
}

std::string unknown_message(std::string_view name) {
    return "unknown variable {{" + std::string(name) + "}}";
}

// UTF-16 code units in a UTF-8 text: one per character, two for one beyond the BMP.
std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Continuation bytes add nothing, and a lead byte from F0 up adds a second unit: F0 9F 98
        // 80 counts 2. This holds for valid UTF-8 cut between characters.
        if ((b & 0xC0) != 0x80) ++units;
        if (b >= 0xF0) ++units;
    }
    return units;
}

} // namespace

bool is_variable_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, is_name_char);
}

std::expected<Substitution, VariableFailure> substitute_variables(std::string_view text,
                                                                  const std::vector<Variable>& variables,
                                                                  const VariableOptions& options) {
    Substitution result;
    std::string& out = result.text;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (escaped_at(text, i)) {
            out += "{{";
            i += 3;
            continue;
        }
        if (!opens_at(text, i)) {
            out += text[i++];
            continue;
        }
        const auto match = reference_at(text, i);
        if (!match) {
            // Moves on by one brace, not two, so that in "{{{a}}" the second brace gets its turn:
            // the output is '{' and then the value of a.
            out += text[i++];
            continue;
        }
        // Names with '$' are looked up among the built-ins alone; one that is not there fails even
        // if the list holds a variable of that name.
        if (match->name.starts_with('$')) {
            auto value = built_in(match->name, options);
            if (!value)
                return std::unexpected(
                    VariableFailure{unknown_message(match->name), std::string(match->name), {}, i});
            out += *value;
        } else {
            const Variable* variable = find_enabled(match->name, variables);
            if (variable == nullptr)
                return std::unexpected(
                    VariableFailure{unknown_message(match->name), std::string(match->name), {}, i});
            if (variable->secret) {
                // Noted by name for every SecretForm, so callers learn of the secret even when its
                // value was masked.
                if (std::ranges::find(result.secrets, variable->name) == result.secrets.end())
                    result.secrets.push_back(variable->name);
                switch (options.secrets) {
                case SecretForm::Value:
                    out += variable->value;
                    break;
                case SecretForm::Masked:
                    out += mask_secret(variable->value);
                    break;
                case SecretForm::Placeholder:
                    out += secret_placeholder(variable->name);
                    break;
                }
            } else {
                out += variable->value;
            }
        }
        i = match->end;
    }
    return result;
}

std::expected<AppliedRequest, VariableFailure> apply_variables(const HistoryEntry& entry,
                                                               const std::vector<Variable>& variables,
                                                               const VariableOptions& options) {
    // Works on a copy: the caller's entry is untouched, and a failure discards what was replaced
    // so far.
    AppliedRequest applied{entry, {}};
    HistoryEntry& out = applied.entry;
    const auto replace = [&](std::string& text, std::string field) -> std::expected<void, VariableFailure> {
        auto done = substitute_variables(text, variables, options);
        if (!done) {
            done.error().field = std::move(field);
            return std::unexpected(std::move(done.error()));
        }
        for (const auto& name : done->secrets) {
            if (std::ranges::any_of(applied.secrets, [&](const UsedSecret& s) { return s.name == name; }))
                continue;
            // The name came from a successful substitution over the same list, so find_enabled
            // cannot return null. The real value is stored whatever form options.secrets asked
            // for.
            applied.secrets.push_back({name, find_enabled(name, variables)->value});
        }
        text = std::move(done->text);
        return {};
    };
    const auto replace_rows = [&](std::vector<KeyValue>& rows,
                                  std::string_view kind) -> std::expected<void, VariableFailure> {
        for (auto& row : rows) {
            if (!row.enabled) continue; // not sent
            // Built before the key is replaced, so a failure in the value still names the key as
            // written in the entry.
            const std::string field = std::string(kind) + " " + row.key;
            if (auto done = replace(row.key, field); !done) return done;
            if (auto done = replace(row.value, field); !done) return done;
        }
        return {};
    };

    // The order of these steps decides which failure is reported and the order of applied.secrets.
    if (auto done = replace(out.url, "URL"); !done) return std::unexpected(done.error());
    if (auto done = replace_rows(out.params, "parameter"); !done) return std::unexpected(done.error());
    if (auto done = replace_rows(out.headers, "header"); !done) return std::unexpected(done.error());
    if (auto done = replace_rows(out.cookies, "cookie"); !done) return std::unexpected(done.error());
    Auth& auth = out.auth;
    std::vector<std::pair<std::string*, const char*>> auth_fields;
    switch (auth.kind) {
    case AuthKind::None:
        break;
    case AuthKind::Basic:
        auth_fields = {{&auth.username, "username"}, {&auth.password, "password"}};
        break;
    case AuthKind::Bearer:
        auth_fields = {{&auth.token, "token"}};
        break;
    case AuthKind::ApiKey:
        auth_fields = {{&auth.key, "API key name"}, {&auth.value, "API key value"}};
        break;
    }
    for (auto& [field, name] : auth_fields)
        if (auto done = replace(*field, name); !done) return std::unexpected(done.error());
    if (!out.body_type.empty() && out.body_type != "None")
        if (auto done = replace(out.body, "body"); !done) return std::unexpected(done.error());
    return applied;
}

std::vector<VariableReference> variable_references(std::string_view text) {
    std::vector<VariableReference> found;
    std::size_t i = 0;
    std::size_t units = 0; // UTF-16 position of text[i]
    std::size_t counted = 0;
    // Counts on from the last position instead of from the start, so calls must come with rising
    // `at`: begin first, then end. For "é{{a}}" begin is 1, though the byte offset is 2, and end
    // is 6.
    const auto units_at = [&](std::size_t at) {
        units += utf16_length(text.substr(counted, at - counted));
        counted = at;
        return units;
    };
    while (i < text.size()) {
        if (escaped_at(text, i)) {
            i += 3;
            continue;
        }
        if (opens_at(text, i)) {
            if (const auto match = reference_at(text, i)) {
                VariableReference reference;
                reference.name = std::string(match->name);
                reference.begin = units_at(i);
                reference.end = units_at(match->end);
                found.push_back(std::move(reference));
                i = match->end;
                continue;
            }
        }
        // Single steps, as in substitute_variables, keep both scans finding the same references.
        ++i;
    }
    return found;
}

std::optional<VariableReference> variable_at(std::string_view text, std::size_t position) {
    // The end is exclusive: in "{{a}}x" positions 0 to 4 match and 5 does not.
    for (auto& reference : variable_references(text))
        if (reference.begin <= position && position < reference.end) return std::move(reference);
    return std::nullopt;
}

std::string secret_placeholder(std::string_view name) {
    std::string out = "YOUR_";
    // Works byte by byte, one character out for each in; api-key and api.key give the same
    // placeholder.
    for (const char c : name) {
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += c;
        } else {
            out += '_';
        }
    }
    return out;
}

std::string mask_secret(std::string_view value) {
    return value.empty() ? std::string() : std::string(SECRET_MASK);
}

std::string describe_variable(std::string_view name, const std::vector<Variable>& variables) {
    const std::string shown = "{{" + std::string(name) + "}}";
    if (name == "$timestamp") return shown + ": the time of the send in Unix seconds";
    if (name == "$uuid") return shown + ": a random UUID (version 4), new for each send";
    if (name == "$randomInt") return shown + ": a random whole number from 0 to 1000, new for each send";
    if (const Variable* variable = find_enabled(name, variables))
        return shown + " = " + (variable->secret ? mask_secret(variable->value) : variable->value);
    // Reached when no enabled entry has the name, so a match here must be a disabled one.
    if (std::ranges::any_of(variables, [&](const Variable& v) { return v.name == name; }))
        return shown + " is disabled";
    return unknown_message(name);
}

std::string escape_variable_braces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (opens_at(text, i)) {
            out += "\\{{";
            // Skips the second brace too: "{{{" becomes "\{{{", which substitution turns back into
            // "{{{".
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace larkspan
