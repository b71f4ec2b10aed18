#pragma once
// A strict pull reader of JSON text (RFC 8259): the record readers walk it value by value, and
// `validate_json_text` checks any text with it. Faults carry the byte offset where they were found;
// `error_text` turns that into " at line L column C" (1-based, the column counted in bytes).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace larkspan {

// Containers may nest this deep; one more level is an error, never a deep call stack.
inline constexpr int JSON_DEPTH_LIMIT = 128;

// Where a fault was found; its message stays with the reader (small results travel in registers).
struct JsonFault {
    std::size_t offset = 0;
};

template <class T> using JsonResult = std::expected<T, JsonFault>;

// A number as written. `integer` holds when it has neither fraction nor exponent.
struct JsonNumber {
    std::string_view text;
    bool integer = true;
    bool negative = false;
    std::size_t last = 0; // offset of its last byte
};

class JsonReader {
  public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // The next byte after whitespace, or -1 at the end; nothing is consumed but whitespace.
    [[nodiscard]] int peek() {
        skip_white_space();
        return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
    }
    [[nodiscard]] std::size_t offset() const { return pos_; }

    // Opens '{' or '[' at the cursor (after peek), counting the depth.
    [[nodiscard]] JsonResult<void> enter();
    // Object members: the next key (its text in `key`, the offset of its closing quote in `key_end`)
    // with the colon consumed, or false once the closing '}' is consumed (its offset in `closed_at`).
    [[nodiscard]] JsonResult<bool> next_key(bool first, std::string_view& key, std::size_t& key_end);
    // Array elements: true when an element follows, false once the closing ']' is consumed.
    [[nodiscard]] JsonResult<bool> next_element(bool first);
    [[nodiscard]] std::size_t closed_at() const { return closed_at_; }

    // Scalars at the cursor (after peek found their first byte).
    [[nodiscard]] JsonResult<void> read_string(std::string& out);
    [[nodiscard]] JsonResult<JsonNumber> read_number();
    // true, false or null; the literal's value is told by its first byte.
    [[nodiscard]] JsonResult<void> read_literal();
    // Any one value, containers included, without a call per level.
    [[nodiscard]] JsonResult<void> skip_value();

    // The fault for a value of the wrong type at the cursor: "invalid type: T, expected X" at the
    // value's last byte for a scalar (a syntax fault inside it wins), at the bracket for a container.
    // Without `show_value`, T names only the kind of value (for secrets, which must not reach a message).
    [[nodiscard]] JsonFault invalid_type(std::string_view expected, bool show_value = true);
    // A syntax fault at the cursor (or at the end) for something that starts no value.
    [[nodiscard]] JsonFault unexpected_here(std::string_view what = "expected value");
    [[nodiscard]] JsonResult<void> expect_end();

    // Records a fault: its message and where it was found.
    [[nodiscard]] std::unexpected<JsonFault> fail(std::string message, std::size_t offset);
    // "message at line L column C" for the fault recorded last.
    [[nodiscard]] std::string error_text(const JsonFault& fault) const;

  private:
    void skip_white_space() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
            ++pos_;
        }
    }
    template <bool Keep>
    [[nodiscard]] JsonResult<std::size_t> scan_string(std::size_t start, std::string* out);
    [[nodiscard]] JsonResult<void> read_string_slow(std::string& out, std::size_t start);
    [[nodiscard]] JsonResult<void> skip_string();
    [[nodiscard, gnu::always_inline]] JsonResult<std::string_view> key_text();

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t closed_at_ = 0;
    int depth_ = 0;
    std::string key_scratch_;
    std::string message_;
};

// Describes a string found where it does not belong: quoted, with quotes, backslashes and control
// characters escaped.
[[nodiscard]] std::string describe_string(std::string_view text);

// Reads any JSON text as the records' reader does, keeping nothing: the error is the message with
// its position.
[[nodiscard]] std::expected<void, std::string> validate_json_text(std::string_view text);

} // namespace larkspan
