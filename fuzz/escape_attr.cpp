// A value from user input or stored data, escaped and spliced into attributes of a small template,
// loads back as the same text. Exceptions that the markup itself makes: a value that begins with "{"
// is a markup extension, characters that XML cannot carry make the load fail, and the XML reader
// turns each tab, line feed and carriage return (a CR LF pair as one) into a space.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "model/text.hpp"
#include "ui/markup.hpp"

using namespace larkspan;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_offscreen_platform(argc, argv);
    return 0;
}

namespace {

// Decodes the four entities that escape_attr writes; nothing else may follow an ampersand.
bool unescape(std::string_view escaped, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < escaped.size();) {
        const char c = escaped[i];
        if (c == '"' || c == '<' || c == '>') return false;
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        const auto rest = escaped.substr(i);
        if (rest.starts_with("&quot;"))
            out += '"', i += 6;
        else if (rest.starts_with("&amp;"))
            out += '&', i += 5;
        else if (rest.starts_with("&lt;"))
            out += '<', i += 4;
        else if (rest.starts_with("&gt;"))
            out += '>', i += 4;
        else
            return false;
    }
    return true;
}

// Whether every scalar value of valid UTF-8 text is a character of XML 1.0.
bool xml_can_carry(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t scalar = lead;
        int length = 1;
        if (lead >= 0xF0)
            scalar = lead & 0x07, length = 4;
        else if (lead >= 0xE0)
            scalar = lead & 0x0F, length = 3;
        else if (lead >= 0xC0)
            scalar = lead & 0x1F, length = 2;
        for (int k = 1; k < length; ++k)
            scalar = (scalar << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (scalar < 0x20 && scalar != 0x09 && scalar != 0x0A && scalar != 0x0D) return false;
        if (scalar == 0xFFFE || scalar == 0xFFFF) return false;
    }
    return true;
}

std::string normalized_attribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string value = to_valid_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string escaped = ui::escape_attr(value);
    std::string decoded;
    FUZZ_CHECK(unescape(escaped, decoded) && decoded == value, "escaped: " + escaped);

    std::string xaml = "<StackPanel ";
    xaml += ui::XMLNS;
    xaml += " Spacing=\"4\">\n  <TextBlock x:Name=\"Shown\" Text=\"" + escaped +
            "\" TextTrimming=\"CharacterEllipsis\"/>\n  <TextBox x:Name=\"Edited\" PlaceholderText=\"" +
            escaped + "\"/>\n</StackPanel>";
    auto root = ui::load_xaml<platform::StackPanel>(xaml);
    const bool plain = xml_can_carry(value) && !value.starts_with('{');
    if (!plain) return 0; // loads or fails, never crashes
    FUZZ_CHECK(root.has_value(), platform::to_text(root.error()) + "\nmarkup: " + xaml);

    auto shown = ui::find_named<platform::TextBlock>(*root, "Shown");
    auto edited = ui::find_named<platform::TextBox>(*root, "Edited");
    FUZZ_CHECK(shown.has_value() && edited.has_value(), "named elements missing");
    const std::string expected = normalized_attribute(value);
    FUZZ_CHECK(shown->Text() == expected, "value: " + value + "\nloaded: " + shown->Text());
    FUZZ_CHECK(edited->PlaceholderText() == expected,
               "value: " + value + "\nloaded: " + edited->PlaceholderText());
    return 0;
}
