/*
 * Turns the text of a curl command into a request record plus a list of what could not be carried
 * over. import_curl_command normalises the line breaks, picks a shell, and lets BashReader or
 * read_windows_cmd split the text into words. CommandReader then walks the words, looks each
 * option up in OPTIONS and collects its effect in fields; only when all options are read does
 * assemble build the record from them, because a later option can change what an earlier one
 * means. Shell variables stay marked by two reserved bytes until finish_text, the last step on
 * each field, writes them as references.
 */
#include "http/curl_import.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "http/body_types.hpp"
#include "http/method_url.hpp"
#include "http/request.hpp"
#include "model/base64.hpp"
#include "model/text.hpp"
#include "model/variables.hpp"
#include "platform/try.hpp"

// The command is read in two steps, as the shell and curl would: the shell's quoting turns the
// text into words, then curl's options are read from the words. Nothing is evaluated: a shell
// variable becomes a Larkspan variable of the same name, a command substitution stays as text,
// and an option that would read a file is listed instead.

namespace larkspan {
namespace {

using Failure = CurlImportFailure;

// Shell variables travel through the words as MARK_OPEN name MARK_CLOSE, bytes that never occur
// in UTF-8, so that no text of the command can pass for one; they become {{name}} at the very end,
// after the literal "{{" of the command has been escaped.
constexpr char MARK_OPEN = '\xFE';
constexpr char MARK_CLOSE = '\xFF';

// An ignored part carries its reason as text, and curl_import_message groups the parts by
// comparing these texts. Parts that should share one group therefore need exactly the same
// wording.
constexpr std::string_view NO_COUNTERPART = "no counterpart in a Larkspan request";
constexpr std::string_view UNKNOWN_OPTION = "unknown option";
constexpr std::string_view READS_FILE = "reads a file";
constexpr std::string_view AFTER_COMMAND = "not part of the curl command";

// One argument as the program would receive it: quotes and escapes are already resolved, and
// variables stand between their marks.
struct Word {
    std::string text;
    std::size_t offset = 0; // where the word starts in the (line-break normalised) text
};

// What either shell reader hands to CommandReader. The strings are copies, so they do not depend
// on the reader that made them. The Windows reader fills only the words and the rest, and leaves
// both lists empty.
struct Tokens {
    std::vector<Word> words;
    std::string rest; // text after the command's end, trimmed; empty when there is none
    // Each name once, in the order of first use.
    std::vector<std::string> variables;
    // Substitutions and expansions as they were spelt, one entry for each place where they occur.
    std::vector<std::string> kept_as_text;
};

// Builds a failure whose line and column both count from 1. UTF-8 continuation bytes do not
// advance the column, so it counts characters: in "é x" the letter x sits at byte offset 3 but in
// column 3, not 4. An offset beyond the end stops at the end of the text.
Failure failure_at(std::string_view text, std::size_t offset, std::string_view what) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {std::string(what) + " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")",
            line, column};
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_name_start(char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_name_char(char c) {
    return is_name_start(c) || is_digit(c);
}
// Tells ${HOST}, which can become a variable, from forms such as ${HOST:-x}. The emptiness test
// comes first because text[0] is read right after it.
bool is_shell_name(std::string_view text) {
    return !text.empty() && is_name_start(text[0]) && std::ranges::all_of(text, is_name_char);
}

// Strips spaces and tabs only; a line break counts as content here.
std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Appends one code point as one to four bytes: 0x20AC becomes E2 82 AC. Surrogates and values
// above 0x10FFFF have no UTF-8 form and turn into U+FFFD, so an escape can't make the word invalid
// this way.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The -1 for anything that is not a hex digit doubles as the stop sign for the loops and tests
// that call this.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whatever a line holds after the command: blank lines and comments are not worth a mention.
std::string leftover(std::string_view rest) {
    // One line with real content is enough to return the whole trimmed rest, comments included. "#
    // done" gives an empty result, while "; echo hi" comes back as it is.
    const std::string_view trimmed = trim_white_space(rest);
    std::size_t start = 0;
    while (start <= trimmed.size()) {
        std::size_t end = trimmed.find('\n', start);
        if (end == std::string_view::npos) end = trimmed.size();
        const std::string_view line = trim_white_space(trimmed.substr(start, end - start));
        if (!line.empty() && line.front() != '#') return std::string(trimmed);
        start = end + 1;
    }
    return {};
}

// ---- bash ---------------------------------------------------------------------------------------

bool ends_bash_command(std::string_view s, std::size_t i) {
    // The caller has checked `i` against the length and asks only about characters outside quotes.
    const char c = s[i];
    // "<(" and ">(" are process substitutions, part of a word.
    if ((c == '<' || c == '>') && i + 1 < s.size() && s[i + 1] == '(') return false;
    return c == '\n' || c == ';' || c == '&' || c == '|' || c == '<' || c == '>';
}

// A cursor over the text: each reading method starts with i_ on the character that opens its
// construct, appends the resolved text to the word and leaves i_ just behind the construct. An
// object serves one read(), which moves the tokens out.
class BashReader {
  public:
    explicit BashReader(std::string_view text) : s_(text) {}

    // Collects words until the command ends or the text does. Each round either skips something,
    // stops or takes one word; a word consumes at least one character, since blanks and command
    // ends have been dealt with before read_word is called.
    [[nodiscard]] std::expected<Tokens, Failure> read() {
        while (true) {
            skip_blanks();
            if (i_ >= s_.size()) break;
            const char c = s_[i_];
            if (c == '#') { // a comment runs to the end of the line
                while (i_ < s_.size() && s_[i_] != '\n')
                    ++i_;
                continue;
            }
            // Once there is a word, a line break is left to ends_bash_command and ends the
            // command.
            if (c == '\n' && tokens_.words.empty()) { // blank lines before the command
                ++i_;
                continue;
            }
            if (ends_bash_command(s_, i_)) break;
            Word word;
            word.offset = i_;
            TRY(read_word(word.text));
            // The source spelling is tested instead of the resolved text because quoting matters:
            // in '2'>file the 2 is an argument, in 2>file it is not.
            const std::string_view spelt = s_.substr(word.offset, i_ - word.offset);
            // "2>/dev/null": the digits name the redirected stream, they are no argument.
            if (i_ < s_.size() && (s_[i_] == '>' || s_[i_] == '<') && std::ranges::all_of(spelt, is_digit)) {
                // Stepping back to the start of the digits puts the whole redirection, number
                // included, into the rest.
                i_ = word.offset;
                break;
            }
            // A word may be empty: the '' in -b '' is still an argument and has to be there as the
            // option's value.
            tokens_.words.push_back(std::move(word));
        }
        tokens_.rest = leftover(s_.substr(std::min(i_, s_.size())));
        return std::move(tokens_);
    }

  private:
    [[nodiscard]] Failure fail(std::size_t at, std::string_view what) const {
        return failure_at(s_, at, what);
    }

    // A backslash directly before a line break joins two lines, so between words it counts as a
    // blank. Such a join inside a word is handled by read_word.
    void skip_blanks() {
        while (i_ < s_.size()) {
            if (is_blank(s_[i_])) {
                ++i_;
            } else if (s_[i_] == '\\' && i_ + 1 < s_.size() && s_[i_ + 1] == '\n') {
                i_ += 2;
            } else {
                break;
            }
        }
    }

    // Writes the name between the two marks, so $HOST/x becomes a marked HOST followed by /x. The
    // name is recorded only if it is not in the list yet.
    void add_variable(std::string& out, std::string_view name) {
        out += MARK_OPEN;
        out += name;
        out += MARK_CLOSE;
        if (std::ranges::find(tokens_.variables, name) == tokens_.variables.end())
            tokens_.variables.emplace_back(name);
    }

    // Puts the construct into the word unchanged and also lists it, so that the user can be told
    // it was not run.
    void keep_text(std::string& out, std::string_view text) {
        out += text;
        tokens_.kept_as_text.emplace_back(text);
    }

    // A word is a run of adjacent pieces, each with its own kind of quoting, all appended to the
    // same string: a'b'"c" gives abc. It ends in front of an unquoted blank or command end, which
    // stays unread for read() to judge.
    [[nodiscard]] std::expected<void, Failure> read_word(std::string& out) {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (is_blank(c) || ends_bash_command(s_, i_)) return {};
            if (c == '\\') {
                // A backslash as the very last character has nothing to escape and is dropped.
                if (i_ + 1 >= s_.size()) {
                    ++i_;
                } else if (s_[i_ + 1] == '\n') {
                    i_ += 2;
                } else {
                    out += s_[i_ + 1];
                    i_ += 2;
                }
            } else if (c == '\'') {
                TRY(single_quoted(out));
            } else if (c == '"') {
                TRY(double_quoted(out));
            } else if (c == '$' && i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
                // The two quoting forms that begin with '$' must be tested before the plain '$'.
                // Otherwise expansion would leave a literal dollar sign and the quote would then
                // be read as an ordinary one.
                TRY(ansi_c_quoted(out));
            } else if (c == '$' && i_ + 1 < s_.size() && s_[i_ + 1] == '"') {
                ++i_; // $"..." is a translatable string: without a catalogue, a plain one
                TRY(double_quoted(out));
            } else if (c == '$') {
                TRY(expansion(out));
            } else if (c == '`') {
                TRY(backquoted(out));
            } else if ((c == '<' || c == '>') && i_ + 1 < s_.size() && s_[i_ + 1] == '(') {
                // The substitution stays in the word with its parentheses, blanks inside it
                // included, and reading goes on behind it, still in the same word.
                const std::size_t close = TRY(closing_parenthesis(i_));
                keep_text(out, s_.substr(i_, close + 1 - i_));
                i_ = close + 1;
            } else {
                out += c;
                ++i_;
            }
        }
        return {};
    }

    // Nothing is special before the closing quote, not even a backslash. The usual spelling
    // 'it'\''s' thus reaches read_word as three pieces: it, an escaped quote, and s.
    [[nodiscard]] std::expected<void, Failure> single_quoted(std::string& out) {
        const std::size_t close = s_.find('\'', i_ + 1);
        if (close == std::string_view::npos)
            return std::unexpected(fail(i_, "This single quote is not closed"));
        out += s_.substr(i_ + 1, close - i_ - 1);
        i_ = close + 1;
        return {};
    }

    [[nodiscard]] std::expected<void, Failure> double_quoted(std::string& out) {
        // The opening position is remembered so that a missing end is reported where the quote
        // began, not at the end of the text.
        const std::size_t start = i_++;
        while (true) {
            if (i_ >= s_.size()) return std::unexpected(fail(start, "This double quote is not closed"));
            const char c = s_[i_];
            if (c == '"') {
                ++i_;
                return {};
            }
            // Inside double quotes a backslash disappears only before a line break, '$', '`', '"'
            // or another backslash. Before anything else it stays, so "a\nb" holds a backslash and
            // an n, which a JSON body relies on.
            if (c == '\\' && i_ + 1 < s_.size()) {
                const char next = s_[i_ + 1];
                if (next == '\n') {
                    i_ += 2;
                } else if (next == '$' || next == '`' || next == '"' || next == '\\') {
                    out += next;
                    i_ += 2;
                } else {
                    // Only the backslash is taken here; the character after it goes through the
                    // loop like any other.
                    out += c;
                    ++i_;
                }
            } else if (c == '$') {
                TRY(expansion(out));
            } else if (c == '`') {
                TRY(backquoted(out));
            } else {
                out += c;
                ++i_;
            }
        }
    }

    [[nodiscard]] std::expected<void, Failure> ansi_c_quoted(std::string& out) {
        const std::size_t start = i_;
        // Steps over both the dollar sign and the quote.
        i_ += 2;
        while (true) {
            if (i_ >= s_.size()) return std::unexpected(fail(start, "This $' quote is not closed"));
            const char c = s_[i_];
            if (c == '\'') {
                ++i_;
                return {};
            }
            // A backslash at the very end of the text is taken as plain text; the next round then
            // reports the quote as unclosed.
            if (c != '\\' || i_ + 1 >= s_.size()) {
                out += c;
                ++i_;
                continue;
            }
            const char e = s_[i_ + 1];
            i_ += 2;
            switch (e) {
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'e':
            case 'E':
                out += '\x1B';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'v':
                out += '\v';
                break;
            case '\\':
            case '\'':
            case '"':
            case '?':
                out += e;
                break;
            // A control character keeps the low five bits of the next byte: \cA is 0x41 & 0x1F,
            // which is 1.
            case 'c':
                if (i_ < s_.size()) {
                    out += static_cast<char>(s_[i_] & 0x1F);
                    ++i_;
                } else {
                    out += "\\c";
                }
                break;
            case 'x':
            case 'u':
            case 'U': {
                // The letter sets how many hex digits may follow; fewer are fine, and the first
                // other character ends the number. Eight digits just fill the 32 bits of `value`.
                const std::size_t most = e == 'x' ? 2 : e == 'u' ? 4 : 8;
                std::uint32_t value = 0;
                std::size_t n = 0;
                while (n < most && i_ < s_.size() && hex_value(s_[i_]) >= 0) {
                    value = value * 16 + static_cast<std::uint32_t>(hex_value(s_[i_]));
                    ++i_;
                    ++n;
                }
                // Without a digit it is no escape, and the backslash and the letter stay as text.
                if (n == 0) {
                    out += '\\';
                    out += e;
                } else if (e == 'x') {
                    if (value >= 0xFE) return std::unexpected(fail(start, "This word is not UTF-8 text"));
                    out += static_cast<char>(value);
                } else {
                    append_utf8(out, value);
                }
                break;
            }
            default:
                // One to three octal digits: \101 is 1*64 + 0*8 + 1 = 65, the letter A. Three
                // digits can reach 511, so only the low eight bits are used, and the mark test
                // looks at those as well.
                if (e >= '0' && e <= '7') {
                    unsigned value = static_cast<unsigned>(e - '0');
                    for (int n = 1; n < 3 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++n)
                        value = value * 8 + static_cast<unsigned>(s_[i_++] - '0');
                    // 0xFE and 0xFF never occur in UTF-8, and inside a word they mark variables.
                    if ((value & 0xFF) >= 0xFE)
                        return std::unexpected(fail(start, "This word is not UTF-8 text"));
                    out += static_cast<char>(value & 0xFF);
                } else {
                    out += '\\';
                    out += e;
                }
            }
        }
    }

    // At a '$' outside single quotes.
    [[nodiscard]] std::expected<void, Failure> expansion(std::string& out) {
        // Steps over the '$' at once but keeps its position, for failures and for constructs that
        // are kept whole. Both read_word and double_quoted call this, so a variable is found
        // inside double quotes too.
        const std::size_t start = i_++;
        if (i_ >= s_.size()) {
            out += '$';
            return {};
        }
        const char c = s_[i_];
        if (is_name_start(c)) {
            // Takes the longest run of name characters: in $HOST/x the name ends before the slash,
            // and in $HOST_1 it takes in the digit.
            std::size_t end = i_;
            while (end < s_.size() && is_name_char(s_[end]))
                ++end;
            add_variable(out, s_.substr(i_, end - i_));
            i_ = end;
            return {};
        }
        if (c == '{') {
            const std::size_t close = s_.find('}', i_);
            if (close == std::string_view::npos) return std::unexpected(fail(start, "This ${ is not closed"));
            const std::string_view inner = s_.substr(i_ + 1, close - i_ - 1);
            // ${HOST} gives the same variable as $HOST. Anything more between the braces, such as
            // a default value, has no counterpart and is kept as spelt.
            if (is_shell_name(inner)) {
                add_variable(out, inner);
            } else {
                keep_text(out, s_.substr(start, close + 1 - start));
            }
            i_ = close + 1;
            return {};
        }
        if (c == '(') {
            const std::size_t close = TRY(closing_parenthesis(start));
            keep_text(out, s_.substr(start, close + 1 - start));
            i_ = close + 1;
            return {};
        }
        out += '$'; // "$1", "$?", a lone "$": no name we could carry over
        return {};
    }

    // The ')' that closes the "$(" (or "<(") at `start`, past quotes and nested parentheses.
    [[nodiscard]] std::expected<std::size_t, Failure> closing_parenthesis(std::size_t start) const {
        // The scan begins on the parenthesis itself, which raises the depth to 1; the position
        // where it returns to 0 is the answer. For "$(a (b))" the depth runs 1, 2, 1, 0.
        int depth = 0;
        for (std::size_t j = start + 1; j < s_.size(); ++j) {
            const char c = s_[j];
            if (c == '\\') {
                ++j;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0) return j;
            } else if (c == '\'') {
                // A parenthesis inside quotes must not count, so the scan jumps to the closing
                // quote. A quote that does not close leaves the loop, and the failure then names
                // the substitution as a whole.
                const std::size_t close = s_.find('\'', j + 1);
                if (close == std::string_view::npos) break;
                j = close;
            } else if (c == '"') {
                std::size_t k = j + 1;
                // Moving two characters past a backslash skips an escaped quote. The step can
                // carry k beyond the end, hence the >= in the test below.
                while (k < s_.size() && s_[k] != '"')
                    k += s_[k] == '\\' ? 2 : 1;
                if (k >= s_.size()) break;
                j = k;
            }
        }
        return std::unexpected(
            fail(start, s_[start] == '$' ? "This $( is not closed" : "This <( is not closed"));
    }

    // Keeps the text together with its backquotes. An escaped backquote does not end it, since a
    // backslash moves the scan on by two.
    [[nodiscard]] std::expected<void, Failure> backquoted(std::string& out) {
        const std::size_t start = i_;
        std::size_t k = i_ + 1;
        while (k < s_.size() && s_[k] != '`')
            k += s_[k] == '\\' ? 2 : 1;
        if (k >= s_.size()) return std::unexpected(fail(start, "This backquote is not closed"));
        keep_text(out, s_.substr(start, k + 1 - start));
        i_ = k + 1;
        return {};
    }

    // A view of the caller's text, which has to outlive the reader.
    std::string_view s_;
    // The next unread byte.
    std::size_t i_ = 0;
    Tokens tokens_;
};

// ---- the Windows command line -------------------------------------------------------------------

// Two readers in turn, as on Windows: cmd.exe's carets and quotes decide where the command ends
// and what reaches the program, then the C runtime's rules split that line into words.
std::expected<Tokens, Failure> read_windows_cmd(std::string_view s) {
    // The command line after the carets are resolved, quotes still in place because the second
    // pass needs them. A failure or word position is found through `origin`, which has one entry
    // for each byte of it.
    std::string line;
    std::vector<std::size_t> origin; // origin[k]: where line[k] came from in s
    bool quoted = false;
    std::size_t quote_start = 0;
    std::size_t i = 0;
    // The one place where `line` grows during the first pass, so the two containers keep the same
    // length.
    const auto keep = [&](std::size_t at) {
        line += s[at];
        origin.push_back(at);
    };
    for (; i < s.size(); ++i) {
        const char c = s[i];
        // Inside quotes a caret, '&', '|' and the redirection signs are ordinary characters; only
        // the closing quote and a line break mean something.
        if (quoted) {
            if (c == '\n') break; // cmd.exe ends the command at a line break even inside quotes
            if (c == '"') quoted = false;
            keep(i);
            continue;
        }
        // A quote behind a caret is kept but does not switch `quoted` on. For cmd.exe the text
        // after ^" is therefore still unquoted, and a '&' there needs a caret of its own, while
        // the second pass sees a normal opening quote.
        if (c == '^') {
            // The next character is taken as it is; after a line break, the first one of the next line.
            if (++i >= s.size()) break;
            if (s[i] == '\n' && ++i >= s.size()) break;
            keep(i);
            continue;
        }
        // Line breaks before the first visible character are skipped and the collected blanks
        // dropped with them; after that a line break ends the command.
        if (c == '\n') {
            if (trim_blanks(line).empty()) {
                line.clear();
                origin.clear();
                continue;
            }
            break;
        }
        if (c == '&' || c == '|' || c == '<' || c == '>') break;
        if (c == '"') {
            quoted = true;
            quote_start = i;
        }
        keep(i);
    }
    // At the end of the text an open quote is closed by the end, as on Windows; at a line break the
    // rest of the command would be lost.
    if (quoted && i < s.size())
        return std::unexpected(failure_at(s, quote_start, "This double quote is not closed"));

    Tokens tokens;
    tokens.rest = leftover(s.substr(std::min(i, s.size())));
    // The second pass splits the collected line into words and tracks quoting anew in `in_quotes`.
    // The two passes can disagree about what is quoted, because a quote escaped by a caret counts
    // only here.
    std::size_t k = 0;
    while (true) {
        while (k < line.size() && is_blank(line[k]))
            ++k;
        if (k >= line.size()) break;
        Word word;
        // The position in the given text, not in `line`: with carets removed the two differ.
        word.offset = origin[k];
        bool in_quotes = false;
        while (k < line.size()) {
            const char c = line[k];
            if (!in_quotes && is_blank(c)) break;
            if (c == '\\') {
                // Backslashes are special only in front of a quote. There each pair gives one
                // backslash, and an odd one left over makes the quote literal: three backslashes
                // and a quote give \" in the word, two give one backslash and leave the quote to
                // open or close quoting. A path such as C:\tmp keeps its backslash.
                std::size_t n = 0;
                while (k + n < line.size() && line[k + n] == '\\')
                    ++n;
                if (k + n < line.size() && line[k + n] == '"') {
                    word.text.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        word.text += '"';
                        k += n + 1;
                    } else {
                        k += n;
                    }
                } else {
                    word.text.append(n, '\\');
                    k += n;
                }
            } else if (c == '"') {
                // Inside quotes a doubled quote stands for one quote character and quoting goes
                // on: "a""b" is a"b.
                if (in_quotes && k + 1 < line.size() && line[k + 1] == '"') {
                    word.text += '"';
                    k += 2;
                } else {
                    in_quotes = !in_quotes;
                    ++k;
                }
            } else {
                word.text += c;
                ++k;
            }
        }
        // A bare pair of quotes arrives here as an empty word, which is still an argument.
        tokens.words.push_back(std::move(word));
    }
    return tokens;
}

// Looks for a caret before a line break or before a quote, the two marks of a command written for
// cmd.exe. The text must already have plain line feeds. Without either mark the caller settles on
// bash.
bool looks_like_windows_cmd(std::string_view s) {
    return s.find("^\n") != std::string_view::npos || s.find("^\"") != std::string_view::npos;
}

// ---- curl's options -----------------------------------------------------------------------------

enum class Act : std::uint8_t {
    // Known to curl but without effect on the record: the option is listed as ignored, and if it
    // takes a value, that value is consumed with it.
    Skip,
    Method,
    Header,
    Data,
    // Differs from Data in one point: a leading '@' is content, not the name of a file.
    DataRaw,
    DataUrlencode,
    Json,
    Get,
    Head,
    User,
    Cookie,
    UserAgent,
    Referer,
    Range,
    Url,
    UrlQuery,
    Bearer,
    // Accepted silently, since Basic is what the user name and password become anyway.
    Basic,
    OtherAuth,
    Form,
    Upload,
    Config,
    // Ends the reading; the words behind it belong to another request.
    Next,
};

// One row of the table below. To support another option, add a row, and for a new effect also a
// value of Act with its case in CommandReader::apply.
struct Option {
    std::string_view name; // without the leading "--"
    char letter;           // 0 when there is no short form
    // Decides whether read_options takes the following text as this option's value. A wrong entry
    // shifts the reading of all words after it.
    bool takes_value;
    Act act;
};

// The options of curl 7.88 to 8.x. The ones that take a value must be known, or their value would
// pass for the URL.
constexpr Option OPTIONS[] = {
    // With a counterpart in the record.
    {"request", 'X', true, Act::Method},
    {"header", 'H', true, Act::Header},
    {"data", 'd', true, Act::Data},
    {"data-ascii", 0, true, Act::Data},
    {"data-binary", 0, true, Act::Data},
    {"data-raw", 0, true, Act::DataRaw},
    {"data-urlencode", 0, true, Act::DataUrlencode},
    {"json", 0, true, Act::Json},
    {"get", 'G', false, Act::Get},
    {"head", 'I', false, Act::Head},
    {"user", 'u', true, Act::User},
    {"cookie", 'b', true, Act::Cookie},
    {"user-agent", 'A', true, Act::UserAgent},
    {"referer", 'e', true, Act::Referer},
    {"range", 'r', true, Act::Range},
    {"url", 0, true, Act::Url},
    {"url-query", 0, true, Act::UrlQuery},
    {"oauth2-bearer", 0, true, Act::Bearer},
    {"basic", 0, false, Act::Basic},
    {"digest", 0, false, Act::OtherAuth},
    {"ntlm", 0, false, Act::OtherAuth},
    {"ntlm-wb", 0, false, Act::OtherAuth},
    {"negotiate", 0, false, Act::OtherAuth},
    {"anyauth", 0, false, Act::OtherAuth},
    {"aws-sigv4", 0, true, Act::OtherAuth},
    {"form", 'F', true, Act::Form},
    {"form-string", 0, true, Act::Form},
    {"form-escape", 0, false, Act::Form},
    {"upload-file", 'T', true, Act::Upload},
    {"config", 'K', true, Act::Config},
    {"next", ':', false, Act::Next},
    // Flags without a counterpart.
    {"progress-bar", '#', false, Act::Skip},
    {"http1.0", '0', false, Act::Skip},
    {"tlsv1", '1', false, Act::Skip},
    {"sslv2", '2', false, Act::Skip},
    {"sslv3", '3', false, Act::Skip},
    {"ipv4", '4', false, Act::Skip},
    {"ipv6", '6', false, Act::Skip},
    {"append", 'a', false, Act::Skip},
    {"use-ascii", 'B', false, Act::Skip},
    {"fail", 'f', false, Act::Skip},
    {"globoff", 'g', false, Act::Skip},
    {"help", 'h', false, Act::Skip},
    {"include", 'i', false, Act::Skip},
    {"junk-session-cookies", 'j', false, Act::Skip},
    {"remote-header-name", 'J', false, Act::Skip},
    {"insecure", 'k', false, Act::Skip},
    {"list-only", 'l', false, Act::Skip},
    {"location", 'L', false, Act::Skip},
    {"manual", 'M', false, Act::Skip},
    {"netrc", 'n', false, Act::Skip},
    {"no-buffer", 'N', false, Act::Skip},
    {"remote-name", 'O', false, Act::Skip},
    {"proxytunnel", 'p', false, Act::Skip},
    {"disable", 'q', false, Act::Skip},
    {"remote-time", 'R', false, Act::Skip},
    {"silent", 's', false, Act::Skip},
    {"show-error", 'S', false, Act::Skip},
    {"verbose", 'v', false, Act::Skip},
    {"version", 'V', false, Act::Skip},
    {"parallel", 'Z', false, Act::Skip},
    {"ca-native", 0, false, Act::Skip},
    {"cert-status", 0, false, Act::Skip},
    {"clobber", 0, false, Act::Skip},
    {"compressed", 0, false, Act::Skip},
    {"compressed-ssh", 0, false, Act::Skip},
    {"create-dirs", 0, false, Act::Skip},
    {"crlf", 0, false, Act::Skip},
    {"disable-eprt", 0, false, Act::Skip},
    {"disable-epsv", 0, false, Act::Skip},
    {"disallow-username-in-url", 0, false, Act::Skip},
    {"doh-cert-status", 0, false, Act::Skip},
    {"doh-insecure", 0, false, Act::Skip},
    {"fail-early", 0, false, Act::Skip},
    {"fail-with-body", 0, false, Act::Skip},
    {"false-start", 0, false, Act::Skip},
    {"ftp-create-dirs", 0, false, Act::Skip},
    {"ftp-pasv", 0, false, Act::Skip},
    {"ftp-pret", 0, false, Act::Skip},
    {"ftp-skip-pasv-ip", 0, false, Act::Skip},
    {"ftp-ssl-ccc", 0, false, Act::Skip},
    {"ftp-ssl-control", 0, false, Act::Skip},
    {"haproxy-protocol", 0, false, Act::Skip},
    {"http0.9", 0, false, Act::Skip},
    {"http1.1", 0, false, Act::Skip},
    {"http2", 0, false, Act::Skip},
    {"http2-prior-knowledge", 0, false, Act::Skip},
    {"http3", 0, false, Act::Skip},
    {"http3-only", 0, false, Act::Skip},
    {"ignore-content-length", 0, false, Act::Skip},
    {"location-trusted", 0, false, Act::Skip},
    {"mail-rcpt-allowfails", 0, false, Act::Skip},
    {"metalink", 0, false, Act::Skip},
    {"mptcp", 0, false, Act::Skip},
    {"netrc-optional", 0, false, Act::Skip},
    {"no-alpn", 0, false, Act::Skip},
    {"no-clobber", 0, false, Act::Skip},
    {"no-keepalive", 0, false, Act::Skip},
    {"no-npn", 0, false, Act::Skip},
    {"no-progress-meter", 0, false, Act::Skip},
    {"no-sessionid", 0, false, Act::Skip},
    {"parallel-immediate", 0, false, Act::Skip},
    {"path-as-is", 0, false, Act::Skip},
    {"post301", 0, false, Act::Skip},
    {"post302", 0, false, Act::Skip},
    {"post303", 0, false, Act::Skip},
    {"proxy-anyauth", 0, false, Act::Skip},
    {"proxy-basic", 0, false, Act::Skip},
    {"proxy-ca-native", 0, false, Act::Skip},
    {"proxy-digest", 0, false, Act::Skip},
    {"proxy-http2", 0, false, Act::Skip},
    {"proxy-insecure", 0, false, Act::Skip},
    {"proxy-negotiate", 0, false, Act::Skip},
    {"proxy-ntlm", 0, false, Act::Skip},
    {"proxy-ssl-allow-beast", 0, false, Act::Skip},
    {"proxy-ssl-auto-client-cert", 0, false, Act::Skip},
    {"proxy-tlsv1", 0, false, Act::Skip},
    {"raw", 0, false, Act::Skip},
    {"remote-name-all", 0, false, Act::Skip},
    {"remove-on-error", 0, false, Act::Skip},
    {"retry-all-errors", 0, false, Act::Skip},
    {"retry-connrefused", 0, false, Act::Skip},
    {"sasl-ir", 0, false, Act::Skip},
    {"show-headers", 0, false, Act::Skip},
    {"skip-existing", 0, false, Act::Skip},
    {"socks5-basic", 0, false, Act::Skip},
    {"socks5-gssapi", 0, false, Act::Skip},
    {"socks5-gssapi-nec", 0, false, Act::Skip},
    {"ssl", 0, false, Act::Skip},
    {"ssl-allow-beast", 0, false, Act::Skip},
    {"ssl-auto-client-cert", 0, false, Act::Skip},
    {"ssl-no-revoke", 0, false, Act::Skip},
    {"ssl-reqd", 0, false, Act::Skip},
    {"ssl-revoke-best-effort", 0, false, Act::Skip},
    {"styled-output", 0, false, Act::Skip},
    {"suppress-connect-headers", 0, false, Act::Skip},
    {"tcp-fastopen", 0, false, Act::Skip},
    {"tcp-nodelay", 0, false, Act::Skip},
    {"tftp-no-options", 0, false, Act::Skip},
    {"tlsv1.0", 0, false, Act::Skip},
    {"tlsv1.1", 0, false, Act::Skip},
    {"tlsv1.2", 0, false, Act::Skip},
    {"tlsv1.3", 0, false, Act::Skip},
    {"tr-encoding", 0, false, Act::Skip},
    {"trace-ids", 0, false, Act::Skip},
    {"trace-time", 0, false, Act::Skip},
    {"xattr", 0, false, Act::Skip},
    // Options with a value and no counterpart.
    {"continue-at", 'C', true, Act::Skip},
    {"cookie-jar", 'c', true, Act::Skip},
    {"dump-header", 'D', true, Act::Skip},
    {"cert", 'E', true, Act::Skip},
    {"max-time", 'm', true, Act::Skip},
    {"output", 'o', true, Act::Skip},
    {"ftp-port", 'P', true, Act::Skip},
    {"quote", 'Q', true, Act::Skip},
    {"telnet-option", 't', true, Act::Skip},
    {"proxy-user", 'U', true, Act::Skip},
    {"write-out", 'w', true, Act::Skip},
    {"proxy", 'x', true, Act::Skip},
    {"speed-time", 'y', true, Act::Skip},
    {"speed-limit", 'Y', true, Act::Skip},
    {"time-cond", 'z', true, Act::Skip},
    {"abstract-unix-socket", 0, true, Act::Skip},
    {"alt-svc", 0, true, Act::Skip},
    {"cacert", 0, true, Act::Skip},
    {"capath", 0, true, Act::Skip},
    {"cert-type", 0, true, Act::Skip},
    {"ciphers", 0, true, Act::Skip},
    {"connect-timeout", 0, true, Act::Skip},
    {"connect-to", 0, true, Act::Skip},
    {"create-file-mode", 0, true, Act::Skip},
    {"crlfile", 0, true, Act::Skip},
    {"curves", 0, true, Act::Skip},
    {"delegation", 0, true, Act::Skip},
    {"dns-interface", 0, true, Act::Skip},
    {"dns-ipv4-addr", 0, true, Act::Skip},
    {"dns-ipv6-addr", 0, true, Act::Skip},
    {"dns-servers", 0, true, Act::Skip},
    {"doh-url", 0, true, Act::Skip},
    {"ech", 0, true, Act::Skip},
    {"egd-file", 0, true, Act::Skip},
    {"engine", 0, true, Act::Skip},
    {"etag-compare", 0, true, Act::Skip},
    {"etag-save", 0, true, Act::Skip},
    {"expect100-timeout", 0, true, Act::Skip},
    {"ftp-account", 0, true, Act::Skip},
    {"ftp-alternative-to-user", 0, true, Act::Skip},
    {"ftp-method", 0, true, Act::Skip},
    {"ftp-ssl-ccc-mode", 0, true, Act::Skip},
    {"happy-eyeballs-timeout-ms", 0, true, Act::Skip},
    {"haproxy-clientip", 0, true, Act::Skip},
    {"hostpubmd5", 0, true, Act::Skip},
    {"hostpubsha256", 0, true, Act::Skip},
    {"hsts", 0, true, Act::Skip},
    {"interface", 0, true, Act::Skip},
    {"ip-tos", 0, true, Act::Skip},
    {"ipfs-gateway", 0, true, Act::Skip},
    {"keepalive-time", 0, true, Act::Skip},
    {"key", 0, true, Act::Skip},
    {"key-type", 0, true, Act::Skip},
    {"krb", 0, true, Act::Skip},
    {"libcurl", 0, true, Act::Skip},
    {"limit-rate", 0, true, Act::Skip},
    {"local-port", 0, true, Act::Skip},
    {"login-options", 0, true, Act::Skip},
    {"mail-auth", 0, true, Act::Skip},
    {"mail-from", 0, true, Act::Skip},
    {"mail-rcpt", 0, true, Act::Skip},
    {"max-filesize", 0, true, Act::Skip},
    {"max-redirs", 0, true, Act::Skip},
    {"netrc-file", 0, true, Act::Skip},
    {"noproxy", 0, true, Act::Skip},
    {"output-dir", 0, true, Act::Skip},
    {"parallel-max", 0, true, Act::Skip},
    {"pass", 0, true, Act::Skip},
    {"pinnedpubkey", 0, true, Act::Skip},
    {"preproxy", 0, true, Act::Skip},
    {"proto", 0, true, Act::Skip},
    {"proto-default", 0, true, Act::Skip},
    {"proto-redir", 0, true, Act::Skip},
    {"proxy-cacert", 0, true, Act::Skip},
    {"proxy-capath", 0, true, Act::Skip},
    {"proxy-cert", 0, true, Act::Skip},
    {"proxy-cert-type", 0, true, Act::Skip},
    {"proxy-ciphers", 0, true, Act::Skip},
    {"proxy-crlfile", 0, true, Act::Skip},
    {"proxy-header", 0, true, Act::Skip},
    {"proxy-key", 0, true, Act::Skip},
    {"proxy-key-type", 0, true, Act::Skip},
    {"proxy-pass", 0, true, Act::Skip},
    {"proxy-pinnedpubkey", 0, true, Act::Skip},
    {"proxy-service-name", 0, true, Act::Skip},
    {"proxy-tls13-ciphers", 0, true, Act::Skip},
    {"proxy-tlsauthtype", 0, true, Act::Skip},
    {"proxy-tlspassword", 0, true, Act::Skip},
    {"proxy-tlsuser", 0, true, Act::Skip},
    {"proxy1.0", 0, true, Act::Skip},
    {"pubkey", 0, true, Act::Skip},
    {"random-file", 0, true, Act::Skip},
    {"rate", 0, true, Act::Skip},
    {"request-target", 0, true, Act::Skip},
    {"resolve", 0, true, Act::Skip},
    {"retry", 0, true, Act::Skip},
    {"retry-delay", 0, true, Act::Skip},
    {"retry-max-time", 0, true, Act::Skip},
    {"sasl-authzid", 0, true, Act::Skip},
    {"service-name", 0, true, Act::Skip},
    {"socks4", 0, true, Act::Skip},
    {"socks4a", 0, true, Act::Skip},
    {"socks5", 0, true, Act::Skip},
    {"socks5-gssapi-service", 0, true, Act::Skip},
    {"socks5-hostname", 0, true, Act::Skip},
    {"stderr", 0, true, Act::Skip},
    {"tftp-blksize", 0, true, Act::Skip},
    {"tls-max", 0, true, Act::Skip},
    {"tls13-ciphers", 0, true, Act::Skip},
    {"tlsauthtype", 0, true, Act::Skip},
    {"tlspassword", 0, true, Act::Skip},
    {"tlsuser", 0, true, Act::Skip},
    {"trace", 0, true, Act::Skip},
    {"trace-ascii", 0, true, Act::Skip},
    {"trace-config", 0, true, Act::Skip},
    {"unix-socket", 0, true, Act::Skip},
    {"variable", 0, true, Act::Skip},
    {"vlan-priority", 0, true, Act::Skip},
};

// Compares the full name, so a shortened one is not found and ends up as an unknown option. The
// returned pointer leads into the constant table and stays valid.
const Option* long_option(std::string_view name) {
    for (const Option& option : OPTIONS)
        if (option.name == name) return &option;
    return nullptr;
}

// Rows without a short form hold 0 as their letter, so a 0 must not match anything.
const Option* short_option(char letter) {
    for (const Option& option : OPTIONS)
        if (option.letter == letter && letter != 0) return &option;
    return nullptr;
}

// ---- from the options to the record -------------------------------------------------------------

// Percent-encodes as curl's --data-urlencode does, leaving the variable marks for the variables.
std::string encode_keeping_marks(std::string_view text) {
    // Alternates between a stretch of literal text, which is encoded, and a marked variable, which
    // is copied whole with its marks. This relies on each opening mark having its closing one:
    // add_variable writes them in pairs, and the places that decode bytes refuse the two values.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find(MARK_OPEN, i);
        const std::size_t literal_end = open == std::string_view::npos ? text.size() : open;
        out += encode_component(text.substr(i, literal_end - i));
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find(MARK_CLOSE, open);
        out += text.substr(open, close + 1 - open);
        i = close + 1;
    }
    return out;
}

// "content", "=content", "name=content"; nothing when the value names a file ("@file", "name@file").
std::optional<std::string> url_encoded_piece(std::string_view value) {
    // Whichever of '=' and '@' comes first decides: "a=b@c" is the name a with the content b@c,
    // while "a@c" names the file c. The name in front of '=' is passed on unencoded; only the
    // content is encoded.
    const std::size_t eq = value.find('=');
    const std::size_t at = value.find('@');
    if (at != std::string_view::npos && (eq == std::string_view::npos || at < eq)) return std::nullopt;
    if (eq == std::string_view::npos) return encode_keeping_marks(value);
    if (eq == 0) return encode_keeping_marks(value.substr(1));
    return std::string(value.substr(0, eq)) + '=' + encode_keeping_marks(value.substr(eq + 1));
}

// The marks are invalid bytes in UTF-8 by design, so they are left out before the check; the names
// between them are checked along with the rest.
bool valid_text(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (const char c : text)
        if (c != MARK_OPEN && c != MARK_CLOSE) plain += c;
    return is_valid_utf8(plain);
}

// One side of a query pair decoded as a form decodes it, or nothing when the editor's row could
// not send the same bytes again (a stray '%', a NUL, bytes that are not UTF-8).
std::optional<std::string> decode_query_part(std::string_view text) {
    // Decodes '+' as a space and %XX as a byte, so "a%20b+c" gives "a b c". Marks in the text are
    // copied like other characters, which keeps variables intact.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // The length checks make an escape cut off by the end of the text, such as "%4", count
            // as a stray '%'.
            const int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            const int byte = high * 16 + low;
            // A decoded 0xFE or 0xFF would look like a variable mark to finish_text.
            if (byte == 0 || byte == 0xFE || byte == 0xFF) return std::nullopt;
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += c;
        }
    }
    // Checked only once the whole part is decoded, because one character may be spread over
    // several escapes.
    if (!valid_text(out)) return std::nullopt;
    return out;
}

// All or nothing: a single piece that cannot become a row gives nullopt, and assemble then leaves
// the entire query in the URL. Empty pieces between '&' signs are dropped and a piece without '='
// gets an empty value, so "a=1&&b" gives a=1 and an empty b. An empty query gives an empty list,
// not nullopt.
std::optional<std::vector<KeyValue>> split_query(std::string_view query) {
    std::vector<KeyValue> rows;
    std::size_t start = 0;
    // With `<=` the last piece is handled even when it is empty; the step to end + 1 then leaves
    // the range and ends the loop.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view piece = query.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        auto key = decode_query_part(piece.substr(0, eq));
        auto value =
            decode_query_part(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1));
        if (!key || !value || key->empty()) return std::nullopt;
        rows.push_back({std::move(*key), std::move(*value), true});
    }
    return rows;
}

// "a=1; b=2" as rows; nothing when a piece has no name, which a row could not send again.
std::optional<std::vector<KeyValue>> split_cookies(std::string_view text) {
    // Only the first '=' separates name and value, so "t=a=b" is the cookie t with the value a=b.
    // Blanks around names and values are dropped, and so are empty pieces, such as the one after a
    // closing ';'.
    std::vector<KeyValue> rows;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = trim_blanks(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view name = trim_blanks(piece.substr(0, eq));
        if (name.empty()) return std::nullopt;
        rows.push_back({std::string(name), std::string(trim_blanks(piece.substr(eq + 1))), true});
    }
    return rows;
}

// Picks the body type from the media type alone: parameters after ';' are cut off and case does
// not matter, so "application/problem+json; charset=utf-8" is JSON. Types that match nothing here
// count as plain text.
int body_type_for(std::string_view content_type) {
    std::string type = ascii_lower(trim_blanks(content_type.substr(0, content_type.find(';'))));
    if (type == "application/json" || type.ends_with("+json")) return BODY_JSON;
    if (type == "application/xml" || type == "text/xml" || type.ends_with("+xml")) return BODY_XML;
    if (type == "application/x-www-form-urlencoded") return BODY_FORM;
    return BODY_TEXT;
}

// "{{" of the command is written "\{{" so that variables leave it as it is; then the marks become
// references.
std::string finish_text(std::string_view text) {
    // Handles the literal stretches and the variables separately, so the braces written here are
    // not escaped themselves. The text a{{b followed by the variable X becomes a\{{b{{X}}.
    std::string out;
    std::size_t i = 0;
    while (true) {
        const std::size_t open = text.find(MARK_OPEN, i);
        // On the last stretch `open` is npos, which makes substr run to the end.
        out += escape_variable_braces(text.substr(i, open == std::string_view::npos ? open : open - i));
        if (open == std::string_view::npos) return out;
        const std::size_t close = text.find(MARK_CLOSE, open);
        out += "{{";
        out += text.substr(open + 1, close - open - 1);
        out += "}}";
        i = close + 1;
    }
}

void finish_rows(std::vector<KeyValue>& rows) {
    for (auto& row : rows) {
        row.key = finish_text(row.key);
        row.value = finish_text(row.value);
    }
}

// Works in two phases. read_options only notes what the options say, and assemble turns the notes
// into a record once all are known, since -G, for instance, changes what a -d before or after it
// means. Where an option that sets a single value is repeated, the last one counts. An object
// serves one read(), which moves the result out.
class CommandReader {
  public:
    // The text serves only to compute failure positions. It has to be the same text the words'
    // offsets refer to, and it has to outlive this object.
    CommandReader(std::string_view text, Tokens tokens) : text_(text), tokens_(std::move(tokens)) {}

    [[nodiscard]] std::expected<CurlImport, Failure> read() {
        auto& words = tokens_.words;
        std::size_t first = 0;
        // Copied from a terminal, "$ curl ..." gives a first word that is just the dollar sign,
        // because bash reading leaves a '$' without a name as text.
        if (!words.empty() && words[0].text == "$") first = 1; // a copied prompt
        if (first >= words.size()) return std::unexpected(Failure{"The text holds no curl command.", 0, 0});
        if (!is_curl(words[first].text))
            return std::unexpected(
                failure_at(text_, words[first].offset, "The command does not start with curl"));
        // Done for all words before any option is read, so that the rest of the class can take
        // their text as UTF-8 apart from the marks.
        for (auto& word : words) {
            // The shell hands a program C strings: a NUL ends the word.
            if (const std::size_t nul = word.text.find('\0'); nul != std::string::npos) word.text.resize(nul);
            if (!valid_text(word.text))
                return std::unexpected(failure_at(text_, word.offset, "This word is not UTF-8 text"));
        }
        TRY(read_options(first + 1));
        return assemble();
    }

  private:
    // Looks at the last path component only and ignores case, so /usr/bin/curl and
    // C:\tools\CURL.EXE both pass. Both kinds of slash are accepted whichever shell was read.
    static bool is_curl(std::string_view word) {
        const std::size_t slash = word.find_last_of("/\\");
        const std::string name = ascii_lower(slash == std::string_view::npos ? word : word.substr(slash + 1));
        return name == "curl" || name == "curl.exe";
    }

    // Shown as the command spelt it: a variable as {{NAME}}, braces unescaped.
    void ignore(std::string_view text, std::string_view reason) {
        // The marks must not reach the user, so they are written as braces here; finish_text is
        // not used, as it would add backslashes to literal braces.
        std::string shown;
        for (const char c : text)
            shown += c == MARK_OPEN ? "{{" : c == MARK_CLOSE ? "}}" : std::string(1, c);
        result_.ignored.push_back({std::move(shown), std::string(reason)});
    }

    // Walks the words behind "curl" and sorts them into long options, groups of short options and
    // URLs. It reports a failure only for an option whose value is missing; unknown options are
    // listed and reading continues.
    [[nodiscard]] std::expected<void, Failure> read_options(std::size_t from) {
        auto& words = tokens_.words;
        bool options_end = false;
        for (std::size_t w = from; w < words.size(); ++w) {
            const Word& word = words[w];
            const std::string_view t = word.text;
            // After "--" each remaining word is a URL, even one that begins with a dash.
            if (!options_end && t == "--") {
                options_end = true;
                continue;
            }
            if (!options_end && t.size() > 2 && t.starts_with("--")) {
                const Option* option = long_option(t.substr(2));
                if (option == nullptr) {
                    // "--no-compressed" switches a flag off; nothing to carry over either way.
                    const Option* negated = t.starts_with("--no-") ? long_option(t.substr(5)) : nullptr;
                    // A negated flag counts as known only if the option itself is a flag:
                    // "--no-compressed" has no counterpart, "--no-output" is unknown.
                    ignore(t, negated != nullptr && !negated->takes_value ? NO_COUNTERPART : UNKNOWN_OPTION);
                    continue;
                }
                std::optional<Word> value;
                if (option->takes_value) {
                    if (w + 1 >= words.size())
                        return std::unexpected(
                            failure_at(text_, word.offset, std::string(t) + " needs a value"));
                    // The next word is the value whatever it looks like, even with a leading dash.
                    // Advancing w here keeps the loop from reading it again as an option or URL.
                    value = words[++w];
                }
                // Stopping is a success: what was collected up to --next forms the record.
                if (!apply(*option, t, value)) return {};
                continue;
            }
            // A lone "-" is too short for an option and is treated as a URL.
            if (!options_end && t.size() > 1 && t[0] == '-') {
                // Several short options can share a word, and the first one that takes a value
                // claims the rest of it: -sXPOST is -s followed by -X with the value POST.
                for (std::size_t k = 1; k < t.size(); ++k) {
                    const Option* option = short_option(t[k]);
                    if (option == nullptr) {
                        // Whether an unknown letter takes a value can't be known, so the remainder
                        // of the group is given up with it: in -sWx the -s is applied and "-Wx" is
                        // listed.
                        ignore(k == 1 ? std::string(t) : "-" + std::string(t.substr(k)), UNKNOWN_OPTION);
                        break;
                    }
                    const std::string spelt = {'-', t[k]};
                    std::optional<Word> value;
                    if (option->takes_value) {
                        if (k + 1 < t.size()) {
                            // A value from inside the group has no offset of its own and is given
                            // that of the whole word.
                            value = Word{std::string(t.substr(k + 1)), word.offset};
                        } else if (w + 1 < words.size()) {
                            value = words[++w];
                        } else {
                            return std::unexpected(failure_at(text_, word.offset, spelt + " needs a value"));
                        }
                    }
                    if (!apply(*option, spelt, value)) return {};
                    // The rest of this word was the value, or the value came from the next word
                    // and nothing is left.
                    if (option->takes_value) break;
                }
                continue;
            }
            add_url(word);
        }
        return {};
    }

    // False when reading stops here (--next: a second request follows).
    bool apply(const Option& option, std::string_view spelt, const std::optional<Word>& value) {
        // Empty for a flag. For an option that takes a value read_options has set `value`, which
        // is why the cases for headers and URLs can dereference it.
        const std::string_view v = value ? std::string_view(value->text) : std::string_view();
        switch (option.act) {
        case Act::Skip:
            ignore(spelt, NO_COUNTERPART);
            break;
        case Act::Method:
            method_ = std::string(v);
            break;
        case Act::Header:
            if (v.starts_with('@')) {
                ignore(spelt, READS_FILE);
            } else {
                // Stored unparsed with the option's spelling; header_rows takes it apart later and
                // needs the spelling to report a line that is no header.
                header_words_.emplace_back(spelt, *value);
            }
            break;
        case Act::Data:
            if (v.starts_with('@')) {
                ignore(spelt, READS_FILE);
            } else {
                add_data(v, false);
            }
            break;
        case Act::DataRaw:
            add_data(v, false);
            break;
        case Act::Json:
            if (v.starts_with('@')) {
                ignore(spelt, READS_FILE);
            } else {
                // Set only when there is data to send; a file that is not read must not turn the
                // request into a JSON one.
                json_ = true;
                add_data(v, true);
            }
            break;
        case Act::DataUrlencode:
            if (auto piece = url_encoded_piece(v)) {
                add_data(*piece, false);
            } else {
                ignore(spelt, READS_FILE);
            }
            break;
        case Act::Get:
            get_ = true;
            break;
        case Act::Head:
            head_ = true;
            break;
        case Act::User:
            user_ = std::string(v);
            break;
        case Act::Cookie:
            if (v.empty()) {
                ignore(spelt, NO_COUNTERPART); // starts curl's cookie engine without a file
            } else if (v.find('=') == std::string_view::npos) {
                ignore(spelt, READS_FILE);
            } else {
                cookie_texts_.emplace_back(v);
            }
            break;
        case Act::UserAgent:
            user_agent_ = std::string(v);
            break;
        case Act::Referer: {
            std::string_view referer = v;
            if (referer.ends_with(";auto")) referer.remove_suffix(5);
            if (!referer.empty()) referer_ = std::string(referer);
            break;
        }
        case Act::Range:
            range_ = std::string(v);
            break;
        case Act::Url:
            add_url(*value);
            break;
        case Act::UrlQuery:
            // A leading '+' means the rest is already in its final form, so it is added without
            // encoding.
            if (v.starts_with('+')) {
                url_queries_.emplace_back(v.substr(1));
            } else if (auto piece = url_encoded_piece(v)) {
                url_queries_.push_back(std::move(*piece));
            } else {
                ignore(spelt, READS_FILE);
            }
            break;
        case Act::Bearer:
            bearer_ = std::string(v);
            break;
        case Act::Basic:
            break; // what -u means anyway
        case Act::OtherAuth:
            ignore(spelt, "only Basic and Bearer authorization are imported");
            break;
        case Act::Form:
            // The parts of the form are lost, but the flag still makes assemble choose POST when
            // no method was given.
            form_ = true;
            ignore(spelt, "multipart forms are not supported");
            break;
        case Act::Upload:
            // As with forms, only the method survives: assemble uses PUT for it.
            upload_ = true;
            ignore(spelt, "file uploads are not supported");
            break;
        case Act::Config:
            ignore(spelt, READS_FILE);
            break;
        case Act::Next:
            ignore(spelt, "only the first request is imported");
            return false;
        }
        return true;
    }

    // Serves both bare words and --url. The first URL in the command wins, and later ones are
    // listed.
    void add_url(const Word& word) {
        if (urls_.empty()) {
            urls_.push_back(word);
        } else {
            ignore(word.text, "only the first URL is imported");
        }
    }

    // Builds one body out of repeated options: -d a=1 -d b=2 gives a=1&b=2.
    void add_data(std::string_view piece, bool json) {
        // curl joins data pieces with '&', and --json pieces with nothing.
        if (has_data_ && !json) data_ += '&';
        data_ += piece;
        // Kept apart from data_ because the data may be empty: -d '' still makes the request a
        // POST.
        has_data_ = true;
    }

    // A header before finish_text, so name and value may still hold marks.
    struct HeaderRow {
        std::string name;
        std::string value;
    };

    // Parses the collected -H values. It reports unusable ones through ignore(), so a second call
    // would list them twice; assemble calls it once.
    [[nodiscard]] std::vector<HeaderRow> header_rows() {
        std::vector<HeaderRow> rows;
        for (const auto& [spelt, word] : header_words_) {
            const std::string_view t = word.text;
            // Whichever of ':' and ';' comes first decides the form. "Accept: a;q=1" is a name
            // with a value, "X-A;" is a header with an empty value, and "X-A; b" fits neither form
            // and is listed.
            const std::size_t colon = t.find(':');
            const std::size_t semicolon = t.find(';');
            if (colon != std::string_view::npos &&
                (semicolon == std::string_view::npos || colon < semicolon)) {
                const std::string_view name = trim_blanks(t.substr(0, colon));
                const std::string_view value = trim_blanks(t.substr(colon + 1));
                if (name.empty()) {
                    ignore(spelt, "not a header line");
                } else if (value.empty()) {
                    // "Name:" tells curl to leave out a header it adds by itself.
                    ignore(std::string(name) + ":", "removes a header that curl adds");
                } else {
                    rows.push_back({std::string(name), std::string(value)});
                }
            } else if (semicolon != std::string_view::npos && trim_blanks(t.substr(semicolon + 1)).empty() &&
                       !trim_blanks(t.substr(0, semicolon)).empty()) {
                rows.push_back(
                    {std::string(trim_blanks(t.substr(0, semicolon))), ""}); // "Name;": empty value
            } else {
                ignore(spelt, "not a header line");
            }
        }
        return rows;
    }

    // Lets a header given with -H take precedence over the option that would add the same one.
    static bool has_named(const std::vector<HeaderRow>& rows, std::string_view name) {
        return std::ranges::any_of(
            rows, [&](const HeaderRow& r) { return equals_ignoring_ascii_case(r.name, name); });
    }

    // The auth that sends this Authorization value again, if there is one.
    static std::optional<Auth> auth_from_header(std::string_view value) {
        // The scheme is what stands before the first space. Returning nothing is no failure: the
        // caller then leaves the header as a plain row.
        const std::size_t space = value.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        const std::string_view scheme = value.substr(0, space);
        const std::string_view rest = trim_blanks(value.substr(space + 1));
        if (rest.empty()) return std::nullopt;
        Auth auth;
        if (equals_ignoring_ascii_case(scheme, "bearer")) {
            auth.kind = AuthKind::Bearer;
            auth.token = std::string(rest);
            return auth;
        }
        if (equals_ignoring_ascii_case(scheme, "basic")) {
            auto decoded = base64_decode(rest);
            if (!decoded || !is_valid_utf8(*decoded)) return std::nullopt;
            // The first colon separates the two, so a password may contain more of them: "Basic
            // YTpi" decodes to a:b and gives the user name a and the password b. A bare ":" would
            // leave both empty and is refused.
            const std::size_t colon = decoded->find(':');
            if (colon == std::string::npos || decoded->size() == 1) return std::nullopt;
            auth.kind = AuthKind::Basic;
            auth.username = decoded->substr(0, colon);
            auth.password = decoded->substr(colon + 1);
            return auth;
        }
        return std::nullopt;
    }

    // Builds the record in an order that matters: the query, the headers, then cookies and auth,
    // which take rows out of the headers, then the body type, which may take out another, and the
    // method. finish_text comes last, since the steps before it look for separators in text that
    // still holds marks.
    [[nodiscard]] std::expected<CurlImport, Failure> assemble() {
        HistoryEntry& entry = result_.entry;
        if (urls_.empty()) return std::unexpected(Failure{"The command has no URL.", 0, 0});

        // The query: the URL's own, then -G's data, then --url-query; split into rows when the
        // rows send the same pairs again.
        std::string url = urls_[0].text;
        // The fragment is cut off first, so that a '?' behind the '#' is not taken for the start
        // of a query. It goes back to the end of the URL below.
        std::string fragment;
        if (const std::size_t hash = url.find('#'); hash != std::string::npos) {
            fragment = url.substr(hash);
            url.resize(hash);
        }
        std::string query;
        if (const std::size_t question = url.find('?'); question != std::string::npos) {
            query = url.substr(question + 1);
            url.resize(question);
        }
        // Skipping empty pieces avoids a stray '&' at either end.
        const auto add_query = [&](std::string_view piece) {
            if (piece.empty()) return;
            if (!query.empty()) query += '&';
            query += piece;
        };
        // With -G the data travels in the query instead of the body; sends_body below is false for
        // the same reason.
        if (get_ && has_data_) add_query(data_);
        for (const auto& piece : url_queries_)
            add_query(piece);
        // For "a=1&b=2" the rows replace the query. For "q=100%" the stray percent sign has no row
        // form, so ?q=100% stays in the URL and the params remain empty.
        if (auto rows = split_query(query)) {
            entry.params = std::move(*rows);
        } else {
            url += '?' + query;
        }
        entry.url = url + fragment;

        std::vector<HeaderRow> headers = header_rows();
        std::vector<KeyValue> cookies;
        for (const auto& text : cookie_texts_) {
            if (auto rows = split_cookies(text)) {
                cookies.insert(cookies.end(), rows->begin(), rows->end());
            } else {
                // This text fails split_cookies again in the pass below, so it stays a header.
                headers.push_back({"Cookie", text});
            }
        }
        // The predicate also moves the cookies over while it decides what to erase. It runs
        // exactly once for each header, so no cookie is added twice. Cookies from -b come first,
        // then those from Cookie headers.
        std::erase_if(headers, [&](const HeaderRow& h) {
            if (!equals_ignoring_ascii_case(h.name, "cookie")) return false;
            auto rows = split_cookies(h.value);
            if (!rows) return false;
            cookies.insert(cookies.end(), rows->begin(), rows->end());
            return true;
        });
        entry.cookies = std::move(cookies);

        // One Authorization header becomes the auth, when the auth sends it again; a header that
        // stays wins over -u and --oauth2-bearer, as it does in curl.
        const auto authorizations = std::ranges::count_if(
            headers, [](const HeaderRow& h) { return equals_ignoring_ascii_case(h.name, "authorization"); });
        if (authorizations > 0) {
            if (user_) ignore("-u", "the Authorization header is sent instead");
            if (bearer_) ignore("--oauth2-bearer", "the Authorization header is sent instead");
            // With two or more Authorization headers none can stand for all of them, and they
            // remain rows.
            if (authorizations == 1) {
                const auto it = std::ranges::find_if(headers, [](const HeaderRow& h) {
                    return equals_ignoring_ascii_case(h.name, "authorization");
                });
                if (auto auth = auth_from_header(it->value)) {
                    entry.auth = std::move(*auth);
                    headers.erase(it);
                }
            }
        } else if (bearer_) {
            entry.auth.kind = AuthKind::Bearer;
            entry.auth.token = *bearer_;
            if (user_) ignore("-u", "--oauth2-bearer is sent instead");
        } else if (user_) {
            // Without a colon the whole value is the user name and the password stays empty. With
            // u:p:q the name is u and the password p:q.
            const std::size_t colon = user_->find(':');
            entry.auth.kind = AuthKind::Basic;
            entry.auth.username = user_->substr(0, colon);
            if (colon != std::string::npos) entry.auth.password = user_->substr(colon + 1);
        }

        // These options only fill a gap: a header of the same name given with -H is kept and the
        // option's value is not added.
        if (user_agent_ && !has_named(headers, "user-agent")) headers.push_back({"User-Agent", *user_agent_});
        if (referer_ && !has_named(headers, "referer")) headers.push_back({"Referer", *referer_});
        // curl's option holds the bare range, so 0-99 becomes bytes=0-99.
        if (range_ && !has_named(headers, "range")) headers.push_back({"Range", "bytes=" + *range_});

        const bool sends_body = has_data_ && !get_;
        // --json stands for data plus two headers. With a body its type already accounts for the
        // Content-Type, so that row is added only when -G has moved the data away.
        if (json_) {
            if (!has_named(headers, "content-type") && !sends_body)
                headers.push_back({"Content-Type", "application/json"});
            if (!has_named(headers, "accept")) headers.push_back({"Accept", "application/json"});
        }
        int body_type = BODY_NONE;
        if (sends_body) {
            entry.body = data_;
            // The first Content-Type header decides the body type. The count matters only for
            // dropping the row: among several, none is dropped, because the command sends them
            // all.
            const auto content_types = std::ranges::count_if(headers, [](const HeaderRow& h) {
                return equals_ignoring_ascii_case(h.name, "content-type");
            });
            const auto it = std::ranges::find_if(headers, [](const HeaderRow& h) {
                return equals_ignoring_ascii_case(h.name, "content-type");
            });
            if (it == headers.end()) {
                // curl's own Content-Type for data, unless --json asked for JSON.
                body_type = json_ ? BODY_JSON : BODY_FORM;
            } else {
                // A value that differs from the type's own, for instance by a parameter, still
                // selects the type but keeps its row.
                body_type = body_type_for(it->value);
                // The body type sends this exact header by itself; the row would only repeat it.
                if (content_types == 1 && it->value == body_kind_content_type(static_cast<BodyKind>(body_type))) headers.erase(it);
            }
        }
        // The body type is also the index of its label, so the constants and the label table must
        // stay in step.
        entry.body_type = std::string(BODY_TYPE_LABELS[static_cast<std::size_t>(body_type)]);

        // An explicit -X wins over all else, then -I, then an upload, then data or a form. With -G
        // the data no longer counts as a body, and the method falls through to GET.
        if (method_) {
            entry.method = *method_;
        } else if (head_) {
            entry.method = "HEAD";
        } else if (upload_) {
            entry.method = "PUT";
        } else if (sends_body || form_) {
            entry.method = "POST";
        } else {
            entry.method = "GET";
        }

        for (auto& h : headers)
            entry.headers.push_back({std::move(h.name), std::move(h.value), true});

        // Each field passes through finish_text exactly once. A second pass would take the
        // references written by the first for literal braces and escape them.
        entry.method = finish_text(entry.method);
        entry.url = finish_text(entry.url);
        entry.body = finish_text(entry.body);
        finish_rows(entry.params);
        finish_rows(entry.headers);
        finish_rows(entry.cookies);
        entry.auth.username = finish_text(entry.auth.username);
        entry.auth.password = finish_text(entry.auth.password);
        entry.auth.token = finish_text(entry.auth.token);
        // Listed last, after the parts of the command itself.
        if (!tokens_.rest.empty()) ignore(tokens_.rest, AFTER_COMMAND);
        result_.variables = std::move(tokens_.variables);
        result_.kept_as_text = std::move(tokens_.kept_as_text);
        return std::move(result_);
    }

    std::string_view text_;
    Tokens tokens_;
    CurlImport result_;
    // Holds one entry at most, since add_url lists the others as ignored.
    std::vector<Word> urls_;
    // Unset means that the other options decide the method.
    std::optional<std::string> method_;
    // The option as it was spelt, and the word that holds its value.
    std::vector<std::pair<std::string, Word>> header_words_;
    std::string data_;
    bool has_data_ = false;
    bool json_ = false;
    bool get_ = false;
    bool head_ = false;
    // This flag and the next only influence the default method.
    bool form_ = false;
    bool upload_ = false;
    std::optional<std::string> user_;
    std::optional<std::string> bearer_;
    // One entry for each -b that holds cookies; assemble splits them.
    std::vector<std::string> cookie_texts_;
    std::vector<std::string> url_queries_;
    std::optional<std::string> user_agent_;
    std::optional<std::string> referer_;
    std::optional<std::string> range_;
};

// A pasted command often comes with the clipboard's CR LF line ends.
std::string normalized_line_breaks(std::string_view text) {
    // Drops a CR only in front of a LF; a CR elsewhere is content. Since the dropped ones sit at
    // line ends, the lines and columns in failures still fit the text as pasted.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

} // namespace

// Runs the whole import. The first problem that prevents a request ends it with a failure, whose
// line and column are 0 when no place in the text is to blame. Anything that is merely lost is
// reported inside the result.
std::expected<CurlImport, CurlImportFailure> import_curl_command(std::string_view text, CommandShell shell) {
    // Has to come first: valid UTF-8 contains neither mark byte, and the readers depend on that
    // when they use them for variables.
    if (!is_valid_utf8(text)) return std::unexpected(Failure{"The text is not UTF-8.", 0, 0});
    // This string must live until the end of the function, as both the shell reader and
    // CommandReader look into it through views. It is also made before the detection, which looks
    // for a caret directly in front of a LF.
    const std::string normalized = normalized_line_breaks(text);
    if (shell == CommandShell::Detect)
        shell = looks_like_windows_cmd(normalized) ? CommandShell::WindowsCmd : CommandShell::Bash;
    Tokens tokens =
        TRY(shell == CommandShell::WindowsCmd ? read_windows_cmd(normalized) : BashReader(normalized).read());
    return CommandReader(normalized, std::move(tokens)).read();
}

// Describes in up to three sentences what the import left out or changed, and returns an empty
// string when there is nothing to tell. The ignored parts are grouped by reason, for example: "Not
// imported: -s, -L (no counterpart in a Larkspan request); -F (multipart forms are not
// supported)."
std::string curl_import_message(const CurlImport& import) {
    std::string out;
    if (!import.ignored.empty()) {
        // The distinct reasons in the order of first appearance, which becomes the order of the
        // groups. The views point into `import`, which outlives them.
        std::vector<std::string_view> reasons;
        for (const auto& part : import.ignored)
            if (std::ranges::find(reasons, part.reason) == reasons.end()) reasons.push_back(part.reason);
        out = "Not imported: ";
        bool first_group = true;
        for (const auto reason : reasons) {
            if (!first_group) out += "; ";
            first_group = false;
            // The distinct texts for this reason, so that an option repeated in the command is
            // named once.
            std::vector<std::string_view> texts;
            for (const auto& part : import.ignored)
                if (part.reason == reason && std::ranges::find(texts, part.text) == texts.end())
                    texts.push_back(part.text);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (i > 0) out += ", ";
                out += texts[i];
            }
            out += " (";
            out += reason;
            out += ')';
        }
        out += '.';
    }
    if (!import.variables.empty()) {
        // A space is needed only if a sentence already stands in front.
        if (!out.empty()) out += ' ';
        out += "Shell variables became variables: ";
        for (std::size_t i = 0; i < import.variables.size(); ++i) {
            if (i > 0) out += ", ";
            out += "{{" + import.variables[i] + "}}";
        }
        out += '.';
    }
    if (!import.kept_as_text.empty()) {
        if (!out.empty()) out += ' ';
        out += "Kept as text, not run: ";
        for (std::size_t i = 0; i < import.kept_as_text.size(); ++i) {
            if (i > 0) out += ", ";
            out += import.kept_as_text[i];
        }
        out += '.';
    }
    return out;
}

// A quick look at the first word, without parsing or checking the rest, so a true result does not
// mean the import will succeed. Unlike CommandReader::is_curl it accepts no path in front of the
// name.
bool looks_like_curl_command(std::string_view text) {
    std::string_view t = trim_white_space(text);
    // Steps over a copied prompt, which CommandReader::read accepts as well.
    if (t.starts_with("$ ")) t = trim_white_space(t.substr(2));
    const std::size_t end = t.find_first_of(" \t\r\n");
    // If the text is a single word, `end` is npos and the whole of it is compared. The comparison
    // is exact apart from case, so "curlish" does not pass.
    const std::string first = ascii_lower(t.substr(0, end));
    return first == "curl" || first == "curl.exe";
}

} // namespace larkspan
