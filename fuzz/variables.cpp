// {{name}} references in any text, with a few variables whose values may hold references too.
// Escaping then substituting gives the text back; every reference found lies inside the text, at
// a "{{" that opens it and a "}}" that closes it; substituting replaces exactly those references,
// once, with the values as they are (a value is never expanded), and a failure names the first
// reference that has no value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "model/text.hpp"
#include "model/variables.hpp"

using namespace larkspan;

namespace {

const VariableOptions FIXED = {.secrets = SecretForm::Value,
                               .clock = [] { return std::int64_t{1734739200}; },
                               .random = [] { return std::uint64_t{0x0123456789ABCDEF}; }};

// Byte offsets of each UTF-16 position of valid UTF-8 text, and one past the end.
std::vector<std::size_t> byte_offsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) == 0x80) continue;
        offsets.push_back(i);
        if (b >= 0xF0) offsets.push_back(i); // the low surrogate's unit has no byte of its own
    }
    offsets.push_back(text.size());
    return offsets;
}

// "\{{" is "{{"; nothing else changes.
std::string unescaped(std::string_view piece) {
    std::string out;
    for (std::size_t i = 0; i < piece.size();) {
        if (piece.substr(i, 3) == "\\{{") {
            out += "{{";
            i += 3;
        } else {
            out += piece[i++];
        }
    }
    return out;
}

void check(std::string_view text, const std::vector<Variable>& variables, SecretForm secrets) {
    // Escaping then substituting gives the text back, whatever the variables.
    const std::string escaped = escape_variable_braces(text);
    FUZZ_CHECK(variable_references(escaped).empty(), "escaped text has references: " + escaped);
    const auto back = substitute_variables(escaped, variables, FIXED);
    FUZZ_CHECK(back.has_value(), back.error().message);
    FUZZ_CHECK(back->text == text, "escaped: " + escaped + "\ngave: " + back->text);
    FUZZ_CHECK(back->secrets.empty(), "a secret used by escaped text");

    const auto references = variable_references(text);
    VariableOptions options = FIXED;
    options.secrets = secrets;
    const auto got = substitute_variables(text, variables, options);
    if (!is_valid_utf8(text)) return; // positions count UTF-16 units of UTF-8 text

    // Each reference: in order, inside the text, from "{{" to "}}" around its name.
    const auto offsets = byte_offsets(text);
    const std::size_t units = offsets.size() - 1;
    std::size_t previous_end = 0;
    std::string expected;
    std::vector<std::string> secret_names;
    const VariableReference* unknown = nullptr;
    std::size_t unknown_at = 0;
    for (const auto& reference : references) {
        FUZZ_CHECK(previous_end <= reference.begin && reference.begin < reference.end && reference.end <= units,
                   "reference {{" + reference.name + "}} out of place");
        const std::size_t begin = offsets[reference.begin];
        const std::size_t end = offsets[reference.end];
        const std::string_view spelt = text.substr(begin, end - begin);
        FUZZ_CHECK(spelt.starts_with("{{") && spelt.ends_with("}}"), std::string(spelt));
        FUZZ_CHECK(std::string(trim_white_space(spelt.substr(2, spelt.size() - 4))) == reference.name,
                   std::string(spelt) + " named " + reference.name);
        FUZZ_CHECK(is_variable_name(reference.name) ||
                       (reference.name.starts_with('$') && is_variable_name(reference.name.substr(1))),
                   reference.name);
        FUZZ_CHECK(variable_at(text, reference.begin) == reference, reference.name);
        FUZZ_CHECK(variable_at(text, reference.end - 1) == reference, reference.name);

        expected += unescaped(text.substr(offsets[previous_end], begin - offsets[previous_end]));
        previous_end = reference.end;
        if (unknown != nullptr) continue;
        if (reference.name.starts_with('$')) {
            const auto value = substitute_variables("{{" + reference.name + "}}", {}, FIXED);
            if (!value) {
                unknown = &reference;
                unknown_at = begin;
                continue;
            }
            expected += value->text;
            continue;
        }
        const auto variable = std::ranges::find_if(
            variables, [&](const Variable& v) { return v.enabled && v.name == reference.name; });
        if (variable == variables.end()) {
            unknown = &reference;
            unknown_at = begin;
            continue;
        }
        if (variable->secret) {
            if (std::ranges::find(secret_names, variable->name) == secret_names.end())
                secret_names.push_back(variable->name);
            expected += secrets == SecretForm::Masked ? mask_secret(variable->value) : variable->value;
        } else {
            expected += variable->value; // as it is: no reference in it is looked at
        }
    }
    expected += unescaped(text.substr(offsets[previous_end]));

    if (unknown != nullptr) {
        FUZZ_CHECK(!got.has_value(), "substituted past the unknown {{" + unknown->name + "}}");
        FUZZ_CHECK(got.error().name == unknown->name && got.error().position == unknown_at &&
                       got.error().message == "unknown variable {{" + unknown->name + "}}",
                   got.error().message + " at " + std::to_string(got.error().position));
        return;
    }
    FUZZ_CHECK(got.has_value(), got.error().message);
    FUZZ_CHECK(got->text == expected, "got: " + got->text + "\nexpected: " + expected);
    FUZZ_CHECK(got->secrets == secret_names, "secrets used");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const SecretForm secrets = input.ConsumeBool() ? SecretForm::Masked : SecretForm::Value;
    std::vector<Variable> variables;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 4);
    for (std::size_t i = 0; i < count; ++i) {
        Variable variable;
        variable.name = input.ConsumeRandomLengthString(16);
        variable.value = input.ConsumeRandomLengthString(64);
        variable.enabled = input.ConsumeBool();
        variable.secret = input.ConsumeBool();
        variables.push_back(std::move(variable));
    }
    const std::string text = input.ConsumeRemainingBytesAsString();
    check(text, variables, secrets);
    return 0;
}
