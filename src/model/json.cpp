/*
 * Turns history entries and favorites into JSON text and back. Writing goes through Writer, which
 * appends to one string, compact or indented; reading goes through JsonReader, where a key's
 * position in a key table selects the field to fill. The auth's password, token and value are
 * protected and Base64-encoded on the way out and opened again on the way in. Secrets found in
 * clear are counted per thread, and the favorites reader resets that count before each favorite.
 * Failures travel up as values through TRY, and the functions at the end lend the same field forms
 * to other records.
 */
#include "model/json.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <type_traits>

#include "model/base64.hpp"
#include "model/json_reader.hpp"
#include "model/text.hpp"
#include "platform/data_protection.hpp"
#include "platform/try.hpp"

namespace larkspan {

namespace {

// Indexed by the numeric value of AuthKind, both when writing and in kind_named, so the order here
// must match the enum.
constexpr std::array<std::string_view, 4> KIND_NAMES = {"None", "Basic", "Bearer", "ApiKey"};

// ---------------------------------------------------------------------------------------------
// Writing

constexpr std::array<bool, 256> make_escape_table() {
    // Marks what may need attention inside a JSON string: control bytes, which JSON forbids raw,
    // the quote, the backslash and the bytes of non-ASCII characters.
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    table['"'] = table['\\'] = true;
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = true; // checked for well-formed UTF-8
    return table;
}
constexpr std::array<bool, 256> NEEDS_CARE = make_escape_table();

// Expects valid UTF-8. Stretches without escapes are copied in one append; `run` is where the part
// not yet copied begins. For a"b the quote at index 1 first flushes "a", then sets run to 2, and
// the last append adds "b".
void append_escaped_valid(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 stay in the run: the caller has made sure of the UTF-8, and JSON takes
        // such characters raw.
        if (!NEEDS_CARE[c] || c >= 0x80) continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        }
    }
    // The rest after the last escape, or the whole text when nothing was escaped.
    out.append(text.data() + run, text.size() - run);
}

void append_string(std::string& out, std::string_view text) {
    out += '"';
    // Pure ASCII is valid UTF-8 already, so the full check is spared for it.
    bool ascii = true;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // A text that is not UTF-8 would make a line that no reader accepts: it is written with
    // U+FFFD in place of each invalid sequence instead.
    if (ascii || is_valid_utf8(text))
        append_escaped_valid(out, text);
    else
        append_escaped_valid(out, to_valid_utf8(text));
    out += '"';
}

// Builds JSON text piece by piece in `out`. It places commas, line breaks and indentation but does
// not check the structure: the caller pairs open with close and says which element is the first
// and whether the container was empty.
struct Writer {
    std::string out;
    bool indented = false;
    int level = 0;

    // Two spaces for each bracket still open.
    void line_break() {
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    }
    // No line break here: the first element brings its own, so an empty list comes out as "[]"
    // even when indented.
    void open(char bracket) {
        out += bracket;
        ++level;
    }
    void close(char bracket, bool empty) {
        // Lowered before the break, so that the closing bracket lines up with the line that opened
        // it.
        --level;
        if (indented && !empty) line_break();
        out += bracket;
    }
    // To be called before each element; the comma belongs to the element that follows, which
    // leaves none after the last.
    void element(bool first) {
        if (!first) out += ',';
        if (indented) line_break();
    }
    // `quoted_key` is the key with its quotes, known at compile time.
    void member(bool first, std::string_view quoted_key) {
        element(first);
        // Goes out without escaping, so a key must need none.
        out += quoted_key;
        out += indented ? ": " : ":";
    }
    template <class Integer> void integer(Integer value) {
        // Enough for any 64-bit value, at most 20 characters with the sign, so the result of
        // to_chars needs no check.
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr);
    }
    void boolean(bool value) { out += value ? "true" : "false"; }
    void text(std::string_view value) { append_string(out, value); }
};

// `enabled` is written even though read_key_value can do without it.
void write_key_value(Writer& w, const KeyValue& kv) {
    w.open('{');
    w.member(true, "\"key\"");
    w.text(kv.key);
    w.member(false, "\"value\"");
    w.text(kv.value);
    w.member(false, "\"enabled\"");
    w.boolean(kv.enabled);
    w.close('}', false);
}

void write_list(Writer& w, const std::vector<KeyValue>& list) {
    w.open('[');
    for (std::size_t i = 0; i < list.size(); ++i) {
        w.element(i == 0);
        write_key_value(w, list[i]);
    }
    w.close(']', list.empty());
}

// A secret field in its stored form: the Base64 text of its protected bytes; empty stays empty.
[[nodiscard]] std::expected<void, std::string> write_secret(Writer& w, std::string_view plain) {
    w.out += '"';
    // An empty secret is not sealed, so the file shows "" for it and read_secret returns it as
    // empty without counting it.
    if (!plain.empty()) {
        auto sealed = platform::protect_data(plain);
        // The opening quote is already in the output at this point, so after a failure the text is
        // incomplete JSON and must not be used.
        if (!sealed) return std::unexpected(std::move(sealed).error().message);
        w.out += base64_encode(*sealed); // nothing to escape
    }
    w.out += '"';
    return {};
}

// Password, token and value go through write_secret; the user name and the key name stay readable.
// The members follow the order of AUTH_KEYS.
[[nodiscard]] std::expected<void, std::string> write_auth(Writer& w, const Auth& auth) {
    w.open('{');
    w.member(true, "\"kind\"");
    // The remainder keeps the index inside the table even for a value outside the enum: 5 would be
    // written as "Basic".
    w.text(KIND_NAMES[static_cast<std::size_t>(auth.kind) % KIND_NAMES.size()]);
    w.member(false, "\"username\"");
    w.text(auth.username);
    w.member(false, "\"password\"");
    TRY(write_secret(w, auth.password));
    w.member(false, "\"token\"");
    TRY(write_secret(w, auth.token));
    w.member(false, "\"key\"");
    w.text(auth.key);
    w.member(false, "\"value\"");
    TRY(write_secret(w, auth.value));
    w.member(false, "\"in_query\"");
    w.boolean(auth.in_query);
    w.close('}', false);
    return {};
}

// The entry's members into an object that is already open; `first` tells whether one precedes.
[[nodiscard]] std::expected<void, std::string> write_entry_members(Writer& w, const HistoryEntry& e,
                                                                   bool first) {
    // The order of the members is that of ENTRY_KEYS. Timestamp, method and url must stay
    // unconditional, since the readers refuse an entry without them.
    w.member(first, "\"timestamp\"");
    w.integer(e.timestamp);
    w.member(false, "\"method\"");
    w.text(e.method);
    w.member(false, "\"url\"");
    w.text(e.url);
    w.member(false, "\"params\"");
    write_list(w, e.params);
    w.member(false, "\"headers\"");
    write_list(w, e.headers);
    w.member(false, "\"cookies\"");
    write_list(w, e.cookies);
    // A default auth is left out altogether; reading then leaves the field of a fresh entry at its
    // default.
    if (!is_default(e.auth)) {
        w.member(false, "\"auth\"");
        TRY(write_auth(w, e.auth));
    }
    w.member(false, "\"body_type\"");
    w.text(e.body_type);
    w.member(false, "\"body\"");
    w.text(e.body);
    // An unset optional is omitted rather than written as null; the reader accepts both.
    if (e.status) {
        w.member(false, "\"status\"");
        w.integer(*e.status);
    }
    if (e.error) {
        w.member(false, "\"error\"");
        w.text(*e.error);
    }
    if (e.elapsed_ms) {
        w.member(false, "\"elapsed_ms\"");
        w.integer(*e.elapsed_ms);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Reading

std::unexpected<JsonFault> duplicate(JsonReader& r, std::string_view key, std::size_t at) {
    return r.fail("duplicate field `" + std::string(key) + "`", at);
}

std::unexpected<JsonFault> missing(JsonReader& r, std::string_view key, std::size_t at) {
    return r.fail("missing field `" + std::string(key) + "`", at);
}

// Tells which bound was broken: one element for a KeyValue gives "invalid length 1, expected
// struct KeyValue with at least 2 elements", four give "with at most 3 elements".
std::unexpected<JsonFault> length_fault(JsonReader& r, std::size_t count, std::string_view record,
                                        std::size_t minimum, std::size_t maximum, std::size_t at) {
    const bool too_short = count < minimum;
    return r.fail("invalid length " + std::to_string(count) + ", expected struct " + std::string(record) +
                      (too_short ? " with at least " : " with at most ") +
                      std::to_string(too_short ? minimum : maximum) + " elements",
                  at);
}

bool is_number_start(int c) {
    return c == '-' || (c >= '0' && c <= '9');
}

[[nodiscard]] JsonResult<void> read_text(JsonReader& r, std::string& out) {
    // The type is judged by the first byte, so a wrong value is reported as a type fault before
    // anything of it is read as a string.
    if (r.peek() == '"') return r.read_string(out);
    return std::unexpected(r.invalid_type("a string"));
}

[[nodiscard]] JsonResult<void> read_bool(JsonReader& r, bool& out) {
    const int c = r.peek();
    if (c == 't' || c == 'f') {
        TRY(r.read_literal());
        // Set after the literal was accepted, so a misspelt one leaves `out` unchanged; `c` still
        // holds its first byte.
        out = c == 't';
        return {};
    }
    return std::unexpected(r.invalid_type("a boolean"));
}

// An integer field of type Integer named `name` in messages ("i64", "u16", "u64").
template <class Integer>
[[nodiscard]] JsonResult<void> read_integer(JsonReader& r, Integer& out, std::string_view name) {
    // Tested first, so that a string or an object is named as a wrong type instead of as a
    // malformed number.
    if (!is_number_start(r.peek())) return std::unexpected(r.invalid_type(name));
    const JsonNumber number = TRY(r.read_number());
    // A number that is not in integer form is refused, never rounded.
    if (!number.integer)
        return r.fail("invalid type: floating point `" + std::string(number.text) + "`, expected " +
                          std::string(name),
                      number.last);
    std::string_view digits = number.text;
    if constexpr (std::is_unsigned_v<Integer>) {
        // from_chars takes no minus sign for an unsigned type, yet "-0" is a valid zero. Other
        // negative numbers fail below and are reported as not fitting.
        if (digits == "-0") digits = "0";
    }
    // Unsigned values are parsed in 64 bits and then compared with the range of the field: for a
    // u16, 70000 parses well and is refused, where the bare cast would turn it into 4464.
    std::uint64_t wide = 0;
    Integer value{};
    const char* end = digits.data() + digits.size();
    std::from_chars_result result{};
    if constexpr (std::is_unsigned_v<Integer>)
        result = std::from_chars(digits.data(), end, wide);
    else
        result = std::from_chars(digits.data(), end, value);
    // Both tests are needed: the error code shows an overflow or a missing number, the end pointer
    // shows characters left over.
    bool fits = result.ec == std::errc{} && result.ptr == end;
    if constexpr (std::is_unsigned_v<Integer>) {
        fits = fits && wide <= std::numeric_limits<Integer>::max();
        value = static_cast<Integer>(wide);
    }
    if (!fits)
        return r.fail("invalid value: integer `" + std::string(number.text) + "`, expected " +
                          std::string(name),
                      number.last);
    // Reached on success alone, so a failed read leaves the field as it was.
    out = value;
    return {};
}

template <class Integer>
[[nodiscard]] JsonResult<void> read_optional_integer(JsonReader& r, std::optional<Integer>& out,
                                                     std::string_view name) {
    // Among JSON values only null begins with 'n'; read_literal checks the rest of the word. Null
    // clears a value that was there before.
    if (r.peek() == 'n') {
        TRY(r.read_literal());
        out.reset();
        return {};
    }
    Integer value{};
    TRY(read_integer(r, value, name));
    out = value;
    return {};
}

[[nodiscard]] JsonResult<void> read_optional_text(JsonReader& r, std::optional<std::string>& out) {
    if (r.peek() == 'n') {
        TRY(r.read_literal());
        out.reset();
        return {};
    }
    // Read into a local first, so a failure does not leave the optional holding half a text.
    std::string value;
    TRY(read_text(r, value));
    out = std::move(value);
    return {};
}

// Secret fields of this thread's reading that were taken as written: what tells a favorite whose
// stored form must be written afresh, without a parameter through every field reader.
thread_local std::size_t secrets_in_clear = 0;

// A value that does not decode or does not open is the plain text it holds (files written before
// secrets were protected, or by hand).
[[nodiscard]] JsonResult<void> read_secret(JsonReader& r, std::string& out) {
    if (r.peek() != '"') return std::unexpected(r.invalid_type("a string", false));
    // `out` now holds the text as written, which is what the early returns below leave as the
    // secret.
    TRY(r.read_string(out));
    if (out.empty()) return {};
    // Counted as clear in advance and taken back once the value has opened, so that each way out
    // in between counts it correctly.
    ++secrets_in_clear;
    // The Base64 length of the protection overhead alone, in whole groups of four: an overhead of
    // 40 bytes would need (40 + 2) / 3 * 4 = 56 characters. A shorter text cannot be a sealed
    // secret and is spared the decoding.
    if (out.size() < (platform::protection_overhead() + 2) / 3 * 4) return {};
    auto sealed = base64_decode(out);
    if (!sealed) return {};
    // Base64 that fails to open is no error: a plain password may happen to be well-formed Base64.
    if (auto plain = platform::unprotect_data(*sealed)) {
        out = std::move(*plain);
        --secrets_in_clear;
    }
    return {};
}

// The names in this message are spelled out and must be kept in step with KIND_NAMES.
[[nodiscard]] std::unexpected<JsonFault> unknown_variant(JsonReader& r, std::string_view name,
                                                         std::size_t at) {
    return r.fail("unknown variant `" + std::string(name) +
                      "`, expected one of `None`, `Basic`, `Bearer`, `ApiKey`",
                  at);
}

// The comparison is exact, so "basic" is an unknown variant; the position found is the enum value.
[[nodiscard]] JsonResult<AuthKind> kind_named(JsonReader& r, std::string_view name, std::size_t at) {
    for (std::size_t i = 0; i < KIND_NAMES.size(); ++i)
        if (KIND_NAMES[i] == name) return static_cast<AuthKind>(i);
    return unknown_variant(r, name, at);
}

// A string naming the member, or a map whose single key names it with a null value.
[[nodiscard]] JsonResult<void> read_kind(JsonReader& r, AuthKind& out) {
    // Both "Basic" and {"Basic": null} give the same kind.
    const int c = r.peek();
    if (c == '"') {
        std::string name;
        TRY(r.read_string(name));
        out = TRY(kind_named(r, name, r.offset() - 1));
        return {};
    }
    if (c != '{') return std::unexpected(r.invalid_type("string or map"));
    TRY(r.enter());
    std::string_view key;
    std::size_t key_end = 0;
    if (!TRY(r.next_key(true, key, key_end)))
        return r.fail("invalid value: map, expected map with a single key", r.closed_at());
    // Looked up now, because the next_key call below overwrites `key`.
    const AuthKind kind = TRY(kind_named(r, key, key_end));
    if (r.peek() != 'n') return std::unexpected(r.invalid_type("null"));
    TRY(r.read_literal());
    // Must find the end of the map; a second key is refused whatever its name.
    if (TRY(r.next_key(false, key, key_end)))
        return r.fail("invalid value: map, expected map with a single key", key_end);
    out = kind;
    return {};
}

// `index` is the position in KEY_VALUE_KEYS; the default case stands for "enabled".
[[nodiscard]] JsonResult<void> read_key_value_field(JsonReader& r, int index, KeyValue& kv) {
    switch (index) {
    case 0:
        return read_text(r, kv.key);
    case 1:
        return read_text(r, kv.value);
    default:
        return read_bool(r, kv.enabled);
    }
}

// The order in these three tables is a contract: a position selects the case in the matching field
// reader, gives the order of the array form, and puts the required fields first. A key inserted in
// the middle shifts all of these, and stored arrays would be read into the wrong fields.
constexpr std::array<std::string_view, 3> KEY_VALUE_KEYS = {"key", "value", "enabled"};
constexpr std::array<std::string_view, 7> AUTH_KEYS = {"kind", "username", "password", "token",
                                                       "key",  "value",    "in_query"};
// The first three are required, in the object form as in a favorite; in an array they are the
// least that must be there.
constexpr std::array<std::string_view, 12> ENTRY_KEYS = {"timestamp", "method",  "url",   "params",
                                                         "headers",   "cookies", "auth",  "body_type",
                                                         "body",      "status",  "error", "elapsed_ms"};

// Gives -1 for an unknown key, which the callers take as a value to skip.
int index_of(std::span<const std::string_view> keys, std::string_view key) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return static_cast<int>(i);
    return -1;
}

// The object form of a record, after its '{' was seen: keys in any order, unknown ones skipped,
// each known one at most once, the first `required` ones present.
template <class ReadField>
[[nodiscard]] JsonResult<void> read_object(JsonReader& r, std::span<const std::string_view> keys,
                                           std::size_t required, ReadField read_field) {
    TRY(r.enter());
    // One bit for each position in `keys`, so a table may have at most 32 keys.
    std::uint32_t seen = 0;
    std::string_view key;
    std::size_t key_end = 0;
    for (bool first = true; TRY(r.next_key(first, key, key_end)); first = false) {
        const int index = index_of(keys, key);
        if (index < 0) {
            // The value has to be consumed even though nobody wants it, or the next call would not
            // stand at a key.
            TRY(r.skip_value());
            continue;
        }
        // Tested before the field is read, so a repeated key never overwrites the first value.
        if (seen & (1u << index)) return duplicate(r, key, key_end);
        seen |= 1u << index;
        TRY(read_field(index));
    }
    // Checked once the object is closed, since keys come in any order. When several are missing,
    // the first in table order is reported.
    for (std::size_t i = 0; i < required; ++i)
        if (!(seen & (1u << i))) return missing(r, keys[i], r.closed_at());
    return {};
}

// Reads a record given as an object (keys in any order, unknown ones skipped) or, when `arrays`,
// as an array of its field values in order. `read_field(index)` reads one field; `required` is
// how many leading fields must be present.
template <std::size_t N, class ReadField>
[[nodiscard]] JsonResult<void> read_record(JsonReader& r, const std::array<std::string_view, N>& keys,
                                           std::size_t required, std::string_view record,
                                           ReadField read_field) {
    // The first byte decides between the two forms: {"key": "a", "value": "b"} and ["a", "b"] read
    // as the same KeyValue.
    const int c = r.peek();
    if (c == '{') return read_object(r, keys, required, read_field);
    if (c == '[') {
        TRY(r.enter());
        std::size_t count = 0;
        for (bool first = true; TRY(r.next_element(first)); first = false, ++count) {
            // Elements beyond the last field are still walked through, so that the message can
            // give the true length.
            if (count < N)
                TRY(read_field(static_cast<int>(count)));
            else
                TRY(r.skip_value());
        }
        if (count < required || count > N) return length_fault(r, count, record, required, N, r.closed_at());
        return {};
    }
    return std::unexpected(r.invalid_type("struct " + std::string(record)));
}

[[nodiscard]] JsonResult<void> read_key_value(JsonReader& r, KeyValue& kv) {
    // `enabled` may be missing in both forms and then keeps the default of the KeyValue.
    return read_record(r, KEY_VALUE_KEYS, 2, "KeyValue",
                       [&](int index) { return read_key_value_field(r, index, kv); });
}

// Appends to the list without clearing it, so the caller hands in an empty one.
[[nodiscard]] JsonResult<void> read_list(JsonReader& r, std::vector<KeyValue>& list) {
    if (r.peek() != '[') return std::unexpected(r.invalid_type("a sequence"));
    TRY(r.enter());
    for (bool first = true; TRY(r.next_element(first)); first = false) {
        // A fresh object for each element, so that an omitted `enabled` does not inherit the value
        // of the one before.
        KeyValue kv;
        TRY(read_key_value(r, kv));
        list.push_back(std::move(kv));
    }
    return {};
}

// The cases that use read_secret must be the fields that write_auth passes to write_secret;
// otherwise a sealed text would be shown as the value itself.
[[nodiscard]] JsonResult<void> read_auth_field(JsonReader& r, int index, Auth& auth) {
    switch (index) {
    case 0:
        return read_kind(r, auth.kind);
    case 1:
        return read_text(r, auth.username);
    case 2:
        return read_secret(r, auth.password);
    case 3:
        return read_secret(r, auth.token);
    case 4:
        return read_text(r, auth.key);
    case 5:
        return read_secret(r, auth.value);
    default:
        return read_bool(r, auth.in_query);
    }
}

// `index` is the position in ENTRY_KEYS, and the names passed along, such as "i64", appear in the
// messages.
[[nodiscard]] JsonResult<void> read_entry_field(JsonReader& r, int index, HistoryEntry& e) {
    switch (index) {
    case 0:
        return read_integer(r, e.timestamp, "i64");
    case 1:
        return read_text(r, e.method);
    case 2:
        return read_text(r, e.url);
    case 3:
        return read_list(r, e.params);
    case 4:
        return read_list(r, e.headers);
    case 5:
        return read_list(r, e.cookies);
    case 6:
        // No auth field is required, so an empty object is accepted and changes nothing.
        return read_record(r, AUTH_KEYS, 0, "Auth", [&](int i) { return read_auth_field(r, i, e.auth); });
    case 7:
        return read_text(r, e.body_type);
    case 8:
        return read_text(r, e.body);
    case 9:
        return read_optional_integer(r, e.status, "u16");
    case 10:
        return read_optional_text(r, e.error);
    default:
        return read_optional_integer(r, e.elapsed_ms, "u64");
    }
}

// A favorite is one object: "name" with the entry's keys beside it.
[[nodiscard]] JsonResult<void> read_favorite(JsonReader& r, Favorite& favorite) {
    // There is no array form here: the name stands beside the entry's keys, and those are told
    // apart by key alone.
    if (r.peek() != '{') return std::unexpected(r.invalid_type("struct Favorite"));
    TRY(r.enter());
    std::uint32_t seen = 0;
    // "name" is not in ENTRY_KEYS, so it has no bit in `seen` and needs a flag of its own against
    // duplicates.
    bool has_name = false;
    std::string_view key;
    std::size_t key_end = 0;
    for (bool first = true; TRY(r.next_key(first, key, key_end)); first = false) {
        if (key == "name") {
            if (has_name) return duplicate(r, key, key_end);
            has_name = true;
            TRY(read_text(r, favorite.name));
            continue;
        }
        const int index = index_of(ENTRY_KEYS, key);
        if (index < 0) {
            TRY(r.skip_value());
            continue;
        }
        if (seen & (1u << index)) return duplicate(r, key, key_end);
        seen |= 1u << index;
        TRY(read_entry_field(r, index, favorite.entry));
    }
    if (!has_name) return missing(r, "name", r.closed_at());
    // Timestamp, method and url, the same three that a history entry requires.
    for (std::size_t i = 0; i < 3; ++i)
        if (!(seen & (1u << i))) return missing(r, ENTRY_KEYS[i], r.closed_at());
    return {};
}

} // namespace

// Compact, and with line breaks inside texts escaped, so the result is a single line without a
// break at its end.
std::expected<std::string, std::string> history_entry_to_json(const HistoryEntry& entry) {
    Writer w;
    // An estimate that saves regrowing for a large body; lists and escapes may still make the text
    // longer.
    w.out.reserve(256 + entry.url.size() + entry.body.size());
    w.open('{');
    TRY(write_entry_members(w, entry, true));
    w.close('}', false);
    // A member of a local is not moved by a plain return, so without std::move the whole text
    // would be copied.
    return std::move(w.out);
}

// The indented form. One secret that cannot be protected fails the whole call, and the text built
// so far is dropped.
std::expected<std::string, std::string> favorites_to_json(const std::vector<Favorite>& favorites) {
    Writer w;
    w.indented = true;
    w.open('[');
    for (std::size_t i = 0; i < favorites.size(); ++i) {
        w.element(i == 0);
        w.open('{');
        w.member(true, "\"name\"");
        w.text(favorites[i].name);
        // Passing false puts a comma first, as the name already precedes these members.
        TRY(write_entry_members(w, favorites[i].entry, false));
        w.close('}', false);
    }
    w.close(']', favorites.empty());
    return std::move(w.out);
}

std::expected<HistoryEntry, std::string> history_entry_from_json(std::string_view text) {
    JsonReader r(text);
    HistoryEntry entry;
    auto read = read_record(r, ENTRY_KEYS, 3, "HistoryEntry",
                            [&](int index) { return read_entry_field(r, index, entry); });
    // Anything but white space after the record refuses the whole text; this is asked only when
    // the record itself was read.
    if (read) read = r.expect_end();
    if (!read) return std::unexpected(r.error_text(read.error()));
    return entry;
}

namespace {

// Reads the whole list or fails as a whole. With `spans`, each favorite also gets a record of
// where its text begins and ends, in the same order as the result.
[[nodiscard]] std::expected<std::vector<Favorite>, std::string>
read_favorites_text(std::string_view text, std::vector<FavoriteSpan>* spans) {
    JsonReader r(text);
    std::vector<Favorite> favorites;
    // A lambda, so that TRY can pass on faults of the reader while one place below turns them into
    // text.
    auto read_all = [&]() -> JsonResult<void> {
        if (r.peek() != '[') return std::unexpected(r.invalid_type("a sequence"));
        TRY(r.enter());
        for (bool first = true; TRY(r.next_element(first)); first = false) {
            Favorite favorite;
            (void)r.peek(); // only moves past the white space before the element
            const std::size_t begin = r.offset();
            // Reset for each favorite, so that the count tested below covers this one's secrets
            // and no earlier ones.
            secrets_in_clear = 0;
            TRY(read_favorite(r, favorite));
            // Has to come before the move in the next statement, which takes the name away. The
            // last value is true when no non-empty secret was found in clear.
            if (spans) spans->push_back({begin, r.offset(), favorite.name, secrets_in_clear == 0});
            favorites.push_back(std::move(favorite));
        }
        return r.expect_end();
    };
    if (auto read = read_all(); !read) return std::unexpected(r.error_text(read.error()));
    return favorites;
}

} // namespace

std::expected<std::vector<Favorite>, std::string> favorites_from_json(std::string_view text) {
    return read_favorites_text(text, nullptr);
}

std::expected<std::vector<Favorite>, std::string> favorites_from_json(std::string_view text,
                                                                      std::vector<FavoriteSpan>& spans) {
    // Cleared first, so old spans never mix with new ones. After a failure it holds the spans of
    // the favorites read before the fault.
    spans.clear();
    return read_favorites_text(text, &spans);
}

// ---------------------------------------------------------------------------------------------
// The field forms, for the records of other files

void append_json_string(std::string& out, std::string_view text) {
    // Adds the surrounding quotes itself and replaces invalid UTF-8, as for the fields written
    // here.
    append_string(out, text);
}

std::expected<void, std::string> append_json_secret(std::string& out, std::string_view plain) {
    Writer w;
    // Lends the caller's buffer to the writer, so the field is appended in place without copying
    // what is already there. The second swap gives it back on failure too, and `out` then ends in
    // an unfinished string.
    w.out.swap(out);
    auto written = write_secret(w, plain);
    w.out.swap(out);
    return written;
}

std::expected<void, std::string> append_history_entry_json(std::string& out, const HistoryEntry& entry) {
    Writer w;
    w.out.swap(out);
    w.open('{');
    // Kept instead of using TRY: an early return here would skip the second swap and leave the
    // caller with an empty string. After a failure `out` holds a partial entry, so the result must
    // be checked before the text is used.
    auto written = write_entry_members(w, entry, true);
    w.close('}', false);
    w.out.swap(out);
    return written;
}

JsonResult<void> read_json_text(JsonReader& r, std::string& out) {
    return read_text(r, out);
}

JsonResult<void> read_json_bool(JsonReader& r, bool& out) {
    return read_bool(r, out);
}

// Takes the same path as an auth secret: a text that does not open is returned as written, without
// an error.
JsonResult<void> read_json_secret(JsonReader& r, std::string& out) {
    return read_secret(r, out);
}

JsonResult<void> read_json_u64(JsonReader& r, std::uint64_t& out) {
    return read_integer(r, out, "u64");
}

JsonResult<void> read_json_i64(JsonReader& r, std::int64_t& out) {
    return read_integer(r, out, "i64");
}

JsonResult<void> read_json_object(JsonReader& r, std::span<const std::string_view> keys, std::size_t required,
                                  std::string_view record,
                                  const std::function<JsonResult<void>(int)>& read_field) {
    // Unlike read_record, an array is refused here, so records of other files have the object form
    // alone. `read_field` receives the position in `keys`, and the limit of 32 keys in read_object
    // applies.
    if (r.peek() != '{') return std::unexpected(r.invalid_type("struct " + std::string(record)));
    return read_object(r, keys, required, read_field);
}

// Reads one entry and stops behind it without asking for the end of the text, so it can stand
// inside a larger record. After a fault, the fields read before it remain set in `entry`.
JsonResult<void> read_history_entry_json(JsonReader& r, HistoryEntry& entry) {
    return read_record(r, ENTRY_KEYS, 3, "HistoryEntry",
                       [&](int index) { return read_entry_field(r, index, entry); });
}

} // namespace larkspan
