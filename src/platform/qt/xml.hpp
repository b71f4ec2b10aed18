#pragma once
// A small, strict XML tokenizer for markup: elements, attributes, text, character and entity
// references, comments, processing instructions and CDATA, with namespaces resolved. Document
// type declarations are refused. Several times faster than a general reader on short fragments,
// which is what the user interface loads by the hundred.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan::platform::detail {

struct XmlAttribute {
    std::string_view ns; // resolved namespace (empty: none)
    std::string_view name;
    std::string value; // references resolved, white space normalized
};

struct XmlToken {
    enum class Type : std::uint8_t { Start, End, Text, Done, Error } type = Type::Done;
    std::string_view ns;   // Start and End
    std::string_view name; // Start and End (local name)
    std::vector<XmlAttribute> attributes;
    std::string text;        // Text, or the message of an Error
    bool whitespace = false; // Text of white space only
    std::size_t offset = 0;  // where the token (or the fault) begins
};

class XmlTokenizer {
  public:
    explicit XmlTokenizer(std::string_view input);
    // The next token; after Done or Error it keeps returning that.
    const XmlToken& next();
    // Line and column (from 1, in characters) of a byte offset.
    std::pair<int, int> position(std::size_t offset) const;

  private:
    bool fail(std::size_t at, std::string message);
    bool read_name(std::string_view& name);
    bool read_reference(std::string& out);
    bool read_start_tag();
    bool read_end_tag();
    bool read_text();
    bool skip_misc(); // comments, processing instructions; false on error
    bool resolve(std::string_view qname, bool element, std::string_view& ns, std::string_view& local,
                 std::size_t at);

    std::string_view in_;
    std::size_t pos_ = 0;
    XmlToken token_;
    bool pending_end_ = false; // after a self-closing start tag
    std::string_view pending_ns_, pending_name_;
    std::vector<std::string_view> open_; // qualified names of open elements
    struct Binding {
        std::string_view prefix;
        std::string uri;
        std::size_t depth;
    };
    std::vector<Binding> bindings_;
    bool root_seen_ = false;
    bool finished_ = false;
};

} // namespace larkspan::platform::detail
