/*
 * Splits a markup string into start, end and text tokens, one for each call of next(), which looks
 * at the input at pos_ and hands over to the reader for what begins there. The readers advance
 * pos_ and fill the one shared token_; input they refuse goes through fail(), which turns token_
 * into an Error and ends the reading for good. The constructor checks the characters of the whole
 * input first, so the readers can work byte by byte. Start tags push onto open_ and bindings_ and
 * end tags pop them, so resolve() sees the declarations in scope.
 */
#include "platform/qt/xml.hpp"
#include "platform/text_basics.hpp"

#include <algorithm>
#include <charconv>

namespace larkspan::platform::detail {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
// A colon counts, so a qualified name is read in one piece and split later by resolve(). Any byte
// from 0x80 up counts too, which takes in multi-byte characters without decoding them. The
// parameter is unsigned because that test would fail on a negative char.
bool is_name_start(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}
bool is_name_char(unsigned char c) {
    return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
// Leaves out zero, the other control characters below 0x20 except tab and line breaks, the
// surrogates, 0xFFFE and 0xFFFF. Raw input and numeric references both go through this test, so a
// reference cannot bring in a character that the input itself may not hold.
bool is_xml_char(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}


// Where the input stops being valid UTF-8 of XML characters (npos when it is all valid).
std::size_t first_invalid(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return i;
            ++i;
            continue;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
        const int n = utf8_sequence(p, s.size() - i);
        // The length is tested first, so only a sequence that was accepted is decoded.
        if (n < 0 || !is_xml_char(decode_utf8(p, n))) return i;
        i += static_cast<std::size_t>(n);
    }
    return std::string_view::npos;
}

constexpr std::string_view XML_NS = "http://www.w3.org/XML/1998/namespace";

} // namespace

// Only a view of the input is kept, and token names and open_ point into it, so the caller must
// keep the input alive and unchanged while the tokenizer or its tokens are in use. A leading byte
// order mark is stepped over.
XmlTokenizer::XmlTokenizer(std::string_view input) : in_(input) {
    if (in_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    const std::size_t bad = first_invalid(in_.substr(pos_));
    // The check ran on a view that starts at pos_, so pos_ is added back to give an offset into
    // the whole input. The first call of next() then returns this error.
    if (bad != std::string_view::npos) fail(pos_ + bad, "The markup holds a character that is not allowed.");
}

// Scans from the start on each call, so it suits error messages better than a call per token. An
// offset past the end is cut to the end.
std::pair<int, int> XmlTokenizer::position(std::size_t offset) const {
    offset = std::min(offset, in_.size());
    int line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(in_[i]);
        if (c == '\n') {
            ++line;
            // UTF-8 continuation bytes do not move the column: with a, a two-byte letter and b on
            // one line, b is at offset 3 but in column 3, not 4.
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

// The first error stands and later ones are ignored. It returns false in every case, so a reader
// can report and leave in one statement.
bool XmlTokenizer::fail(std::size_t at, std::string message) {
    if (token_.type == XmlToken::Type::Error) return false;
    token_ = XmlToken{};
    token_.type = XmlToken::Type::Error;
    token_.text = std::move(message);
    token_.offset = at;
    finished_ = true;
    return false;
}

bool XmlTokenizer::read_name(std::string_view& name) {
    const std::size_t start = pos_;
    if (pos_ >= in_.size() || !is_name_start(static_cast<unsigned char>(in_[pos_])))
        return fail(pos_, "A name was expected.");
    while (pos_ < in_.size() && is_name_char(static_cast<unsigned char>(in_[pos_])))
        ++pos_;
    name = in_.substr(start, pos_ - start);
    return true;
}

// Appends the referenced character to out and leaves pos_ after the semicolon. For &#x41; the
// digits are 41, read as hexadecimal, which gives 65 and appends A.
bool XmlTokenizer::read_reference(std::string& out) {
    const std::size_t start = pos_; // at '&'
    const std::size_t end = in_.find(';', pos_);
    // The distance limit stops a stray ampersand from pairing with a semicolon far away in the
    // text.
    if (end == std::string_view::npos || end - pos_ > 40)
        return fail(start, "An entity reference is not terminated.");
    const std::string_view body = in_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    if (!body.empty() && body[0] == '#') {
        std::uint32_t value = 0;
        const bool hex = body.size() > 1 && body[1] == 'x';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        // The end pointer must reach the last digit, or trailing junk as in &#65z; would pass.
        // Overflow shows up in ec, and zero is refused by is_xml_char.
        if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || !is_xml_char(value))
            return fail(start, "The character reference '&" + std::string(body) + ";' is not valid.");
        append_utf8(out, value);
        return true;
    }
    if (body == "lt")
        out += '<';
    else if (body == "gt")
        out += '>';
    else if (body == "amp")
        out += '&';
    else if (body == "quot")
        out += '"';
    else if (body == "apos")
        out += '\'';
    else
        return fail(start, "The entity '" + std::string(body) + "' is not declared.");
    return true;
}

// Splits a qualified name and finds its namespace. At most one colon is allowed, with text on both
// sides. The offset serves only for the error.
bool XmlTokenizer::resolve(std::string_view qname, bool element, std::string_view& ns,
                           std::string_view& local, std::size_t at) {
    const auto colon = qname.find(':');
    std::string_view prefix;
    local = qname;
    if (colon != std::string_view::npos) {
        prefix = qname.substr(0, colon);
        local = qname.substr(colon + 1);
        if (prefix.empty() || local.empty() || local.find(':') != std::string_view::npos)
            return fail(at, "The name '" + std::string(qname) + "' is not valid.");
    }
    // The default namespace applies to elements only; an attribute without a prefix has no
    // namespace.
    if (prefix.empty() && !element) {
        ns = {};
        return true;
    }
    if (prefix == "xml") {
        ns = XML_NS;
        return true;
    }
    // Searched from the newest binding back, so an inner declaration hides an outer one with the
    // same prefix. The default namespace is stored under an empty prefix and is found the same
    // way.
    for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b)
        if (b->prefix == prefix) {
            ns = b->uri;
            return true;
        }
    if (prefix.empty()) {
        ns = {};
        return true;
    }
    return fail(at, "The namespace prefix '" + std::string(prefix) + "' is not declared.");
}

// Works in two passes: attributes are first collected unresolved, because a prefix may be used
// before the xmlns attribute that declares it in the same tag, and are resolved once the whole tag
// is read.
bool XmlTokenizer::read_start_tag() {
    const std::size_t start = pos_;
    ++pos_; // '<'
    std::string_view qname;
    if (!read_name(qname)) return false;
    struct Raw {
        std::string_view qname;
        std::string value;
        std::size_t at;
    };
    std::vector<Raw> raw;
    // The depth this element will have once it is pushed: 1 for the root. Its bindings carry this
    // number so that its end removes exactly them.
    const std::size_t depth = open_.size() + 1;
    bool self_closing = false;
    while (true) {
        const std::size_t before_space = pos_;
        while (pos_ < in_.size() && is_space(in_[pos_]))
            ++pos_;
        if (pos_ >= in_.size()) return fail(start, "The start tag is not closed.");
        if (in_[pos_] == '>') {
            ++pos_;
            break;
        }
        if (in_[pos_] == '/') {
            if (pos_ + 1 >= in_.size() || in_[pos_ + 1] != '>')
                return fail(pos_, "'>' was expected after '/'.");
            pos_ += 2;
            self_closing = true;
            break;
        }
        // Tested after the two tag endings, which need no space before them. It refuses
        // a="1"b="2".
        if (pos_ == before_space) return fail(pos_, "White space is needed between attributes.");
        const std::size_t attribute_at = pos_;
        std::string_view name;
        if (!read_name(name)) return false;
        while (pos_ < in_.size() && is_space(in_[pos_]))
            ++pos_;
        if (pos_ >= in_.size() || in_[pos_] != '=')
            return fail(pos_, "'=' was expected after the attribute name.");
        ++pos_;
        while (pos_ < in_.size() && is_space(in_[pos_]))
            ++pos_;
        if (pos_ >= in_.size() || (in_[pos_] != '"' && in_[pos_] != '\''))
            return fail(pos_, "A quoted attribute value was expected.");
        const char quote = in_[pos_++];
        std::string value;
        while (true) {
            if (pos_ >= in_.size()) return fail(attribute_at, "The attribute value is not closed.");
            const char c = in_[pos_];
            if (c == quote) {
                ++pos_;
                break;
            }
            if (c == '<') return fail(pos_, "'<' is not allowed in an attribute value.");
            if (c == '&') {
                if (!read_reference(value)) return false;
                continue;
            }
            // A carriage return with its line feed becomes one space, not two.
            if (c == '\r') {
                value += ' ';
                ++pos_;
                if (pos_ < in_.size() && in_[pos_] == '\n') ++pos_;
                continue;
            }
            // Only literal white space turns into a space here; &#10; went through read_reference
            // and stays a line feed.
            value += is_space(c) ? ' ' : c;
            ++pos_;
        }
        // Compares names as written, which also catches a repeated namespace declaration; those
        // are not in the later check.
        for (const auto& other : raw)
            if (other.qname == name)
                return fail(attribute_at, "The attribute '" + std::string(name) + "' is repeated.");
        raw.push_back(Raw{name, std::move(value), attribute_at});
    }
    // Namespace declarations first, so they apply to this element and its own attributes.
    for (auto& r : raw) {
        if (r.qname == "xmlns")
            bindings_.push_back(Binding{{}, r.value, depth});
        else if (r.qname.substr(0, 6) == "xmlns:")
            bindings_.push_back(Binding{r.qname.substr(6), r.value, depth});
    }
    token_ = XmlToken{};
    token_.type = XmlToken::Type::Start;
    token_.offset = start;
    if (!resolve(qname, true, token_.ns, token_.name, start)) return false;
    for (auto& r : raw) {
        if (r.qname == "xmlns" || r.qname.substr(0, 6) == "xmlns:") continue;
        XmlAttribute a;
        if (!resolve(r.qname, false, a.ns, a.name, r.at)) return false;
        a.value = std::move(r.value);
        // Two different prefixes can be bound to the same URI, so p:x and q:x may be one attribute
        // although their spelling differs.
        for (const auto& other : token_.attributes)
            if (other.ns == a.ns && other.name == a.name)
                return fail(r.at, "The attribute '" + std::string(r.qname) + "' is repeated.");
        token_.attributes.push_back(std::move(a));
    }
    if (open_.empty()) {
        if (root_seen_) return fail(start, "The markup has more than one root element.");
        root_seen_ = true;
    }
    open_.push_back(qname);
    // The element stays on open_ for now; the following call of next() delivers its End token and
    // pops it.
    if (self_closing) {
        pending_end_ = true;
        pending_ns_ = token_.ns;
        pending_name_ = token_.name;
    }
    return true;
}

bool XmlTokenizer::read_end_tag() {
    const std::size_t start = pos_;
    pos_ += 2; // "</"
    std::string_view qname;
    if (!read_name(qname)) return false;
    while (pos_ < in_.size() && is_space(in_[pos_]))
        ++pos_;
    if (pos_ >= in_.size() || in_[pos_] != '>') return fail(pos_, "The end tag is not closed.");
    ++pos_;
    // Names are compared as written, so a different prefix for the same namespace does not close
    // the element.
    if (open_.empty() || open_.back() != qname)
        return fail(start, "The end tag '" + std::string(qname) + "' does not match the open element.");
    token_ = XmlToken{};
    token_.type = XmlToken::Type::End;
    token_.offset = start;
    // Must come before the bindings are popped, since the element's own start tag may be the only
    // place that declares its prefix.
    if (!resolve(qname, true, token_.ns, token_.name, start)) return false;
    const std::size_t depth = open_.size();
    open_.pop_back();
    while (!bindings_.empty() && bindings_.back().depth >= depth)
        bindings_.pop_back();
    return true;
}

// Gathers one run of text up to the next start or end tag. Comments and processing instructions
// are dropped without ending the run, so text on both sides of them arrives as one token.
bool XmlTokenizer::read_text() {
    token_ = XmlToken{};
    token_.type = XmlToken::Type::Text;
    token_.offset = pos_;
    token_.whitespace = true;
    while (pos_ < in_.size()) {
        const char c = in_[pos_];
        if (c == '<') {
            if (in_.substr(pos_, 9) == "<![CDATA[") {
                const std::size_t end = in_.find("]]>", pos_ + 9);
                if (end == std::string_view::npos) return fail(pos_, "The CDATA section is not closed.");
                token_.text.append(in_.substr(pos_ + 9, end - pos_ - 9));
                // CDATA and references count as content even when they yield only spaces, so
                // whitespace stays true just for literal white space.
                token_.whitespace = false;
                pos_ = end + 3;
                continue;
            }
            if (in_.substr(pos_, 4) == "<!--" || in_.substr(pos_, 2) == "<?") {
                if (!skip_misc()) return false;
                continue;
            }
            break;
        }
        if (c == '&') {
            if (!read_reference(token_.text)) return false;
            token_.whitespace = false;
            continue;
        }
        if (c == '\r') {
            token_.text += '\n';
            ++pos_;
            if (pos_ < in_.size() && in_[pos_] == '\n') ++pos_;
            continue;
        }
        if (!is_space(c)) token_.whitespace = false;
        token_.text += c;
        ++pos_;
    }
    return true;
}

// The caller must have seen the opening of a comment or a processing instruction; whatever is not
// a comment is taken as the latter. Each search begins after the opening, so its own characters
// cannot serve as the close.
bool XmlTokenizer::skip_misc() {
    if (in_.substr(pos_, 4) == "<!--") {
        const std::size_t end = in_.find("-->", pos_ + 4);
        if (end == std::string_view::npos) return fail(pos_, "The comment is not closed.");
        pos_ = end + 3;
        return true;
    }
    const std::size_t end = in_.find("?>", pos_ + 2);
    if (end == std::string_view::npos) return fail(pos_, "The processing instruction is not closed.");
    pos_ = end + 2;
    return true;
}

// The returned reference is to token_, which the next call overwrites, so callers must copy what
// they want to keep.
const XmlToken& XmlTokenizer::next() {
    if (finished_) return token_;
    // Comes before the end-of-input test, so a self-closing root at the very end still gets its
    // End token before Done.
    if (pending_end_) {
        pending_end_ = false;
        const std::size_t depth = open_.size();
        open_.pop_back();
        while (!bindings_.empty() && bindings_.back().depth >= depth)
            bindings_.pop_back();
        // Saved before the reset: this End token reports the offset of its start tag.
        const std::size_t at = token_.offset;
        token_ = XmlToken{};
        token_.type = XmlToken::Type::End;
        token_.ns = pending_ns_;
        token_.name = pending_name_;
        token_.offset = at;
        return token_;
    }
    while (true) {
        if (pos_ >= in_.size()) {
            if (!open_.empty()) {
                fail(in_.size(),
                     "The markup ends before element '" + std::string(open_.back()) + "' is closed.");
                return token_;
            }
            if (!root_seen_) {
                fail(in_.size(), "The markup is empty.");
                return token_;
            }
            token_ = XmlToken{};
            token_.type = XmlToken::Type::Done;
            token_.offset = in_.size();
            finished_ = true;
            return token_;
        }
        if (open_.empty()) {
            // Outside the root: only white space, comments and processing instructions.
            const char c = in_[pos_];
            if (is_space(c)) {
                ++pos_;
                continue;
            }
            if (in_.substr(pos_, 4) == "<!--" || in_.substr(pos_, 2) == "<?") {
                if (!skip_misc()) return token_;
                continue;
            }
            if (in_.substr(pos_, 2) == "<!") {
                fail(pos_, "Document type declarations are not supported.");
                return token_;
            }
            if (c != '<' || root_seen_) {
                fail(pos_, root_seen_ ? "Content follows the root element."
                                      : "The markup must begin with an element.");
                return token_;
            }
            read_start_tag();
            return token_;
        }
        // CDATA and comments also begin with the characters refused further down as a document
        // type, so they must be recognized first.
        if (in_[pos_] != '<' || in_.substr(pos_, 9) == "<![CDATA[" || in_.substr(pos_, 4) == "<!--" ||
            in_.substr(pos_, 2) == "<?") {
            if (!read_text()) return token_;
            // A lone comment or an empty CDATA section leaves no text, so no token is made; pos_
            // has moved on and the loop looks again.
            if (!token_.text.empty()) return token_;
            continue;
        }
        if (in_.substr(pos_, 2) == "</") {
            read_end_tag();
            return token_;
        }
        if (in_.substr(pos_, 2) == "<!") {
            fail(pos_, "Document type declarations are not supported.");
            return token_;
        }
        read_start_tag();
        return token_;
    }
}

} // namespace larkspan::platform::detail
