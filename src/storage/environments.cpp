/*
 * Turns environments into JSON text and back, and loads, saves and updates them as one file.
 * Reading goes down through nested callbacks, from the file to an environment to a variable, each
 * filling an object its caller owns; writing builds the whole text in memory before the file is
 * replaced. An update runs the parser, the caller's change and the writer under the file's lock,
 * so a failure to parse or to build the text leaves the old file in place.
 */
#include "storage/environments.hpp"

#include <array>

#include "model/json.hpp"
#include "platform/try.hpp"
#include "storage/data_file.hpp"
#include "storage/record_file.hpp"

namespace larkspan {
namespace {

// A key's position in these arrays is the index the read callbacks below choose by, so reordering
// one means changing its callback as well.
constexpr std::array<std::string_view, 2> FILE_KEYS = {"environments", "active"};
constexpr std::array<std::string_view, 2> ENVIRONMENT_KEYS = {"name", "variables"};
constexpr std::array<std::string_view, 4> VARIABLE_KEYS = {"name", "value", "enabled", "secret"};

// Only protecting a secret value can fail. `out` then ends in the middle of an object, so the
// caller must drop it, as environments_to_json does by returning the error.
[[nodiscard]] std::expected<void, std::string> write_variable(std::string& out, const Variable& v) {
    out += "{\"name\": ";
    append_json_string(out, v.name);
    out += ", \"value\": ";
    if (v.secret)
        TRY(append_json_secret(out, v.value));
    else
        append_json_string(out, v.value);
    out += v.enabled ? ", \"enabled\": true" : ", \"enabled\": false";
    out += v.secret ? ", \"secret\": true}" : ", \"secret\": false}";
    return {};
}

[[nodiscard]] JsonResult<void> read_variable(JsonReader& r, Variable& v) {
    return read_json_object(r, VARIABLE_KEYS, 1, "Variable", [&](int index) -> JsonResult<void> {
        switch (index) {
        case 0:
            return read_json_text(r, v.name);
        case 1:
            // Read alike whether marked secret or not: a value sealed before the mark was taken off
            // still opens, and is written in clear at the next save.
            return read_json_secret(r, v.value);
        case 2:
            return read_json_bool(r, v.enabled);
        default:
            return read_json_bool(r, v.secret);
        }
    });
}

[[nodiscard]] JsonResult<void> read_environment(JsonReader& r, Environment& e) {
    return read_json_object(r, ENVIRONMENT_KEYS, 1, "Environment", [&](int index) -> JsonResult<void> {
        if (index == 0) return read_json_text(r, e.name);
        return storage::read_json_array(r, [&]() -> JsonResult<void> {
            // Made afresh for each element, so a key left out takes its default and not the value
            // of the variable before.
            Variable v;
            TRY(read_variable(r, v));
            e.variables.push_back(std::move(v));
            return {};
        });
    });
}

[[nodiscard]] JsonResult<void> read_environments(JsonReader& r, Environments& out) {
    return read_json_object(r, FILE_KEYS, 0, "Environments", [&](int index) -> JsonResult<void> {
        if (index == 1) {
            // No JSON value but null starts with an n, so one character tells it from a quoted
            // name.
            if (r.peek() == 'n') {
                TRY(r.read_literal());
                out.active.reset();
                return {};
            }
            std::string name;
            TRY(read_json_text(r, name));
            // Kept without a look in the list, which the file as written puts after this key.
            out.active = std::move(name);
            return {};
        }
        return storage::read_json_array(r, [&]() -> JsonResult<void> {
            Environment e;
            TRY(read_environment(r, e));
            out.list.push_back(std::move(e));
            return {};
        });
    });
}

} // namespace

std::filesystem::path environments_path() {
    return storage::data_file_path("environments.json");
}

std::expected<std::string, std::string> environments_to_json(const Environments& environments) {
    std::string out = "{";
    storage::new_line(out, 1);
    out += "\"active\": ";
    if (environments.active)
        append_json_string(out, *environments.active);
    else
        out += "null";
    out += ',';
    storage::new_line(out, 1);
    out += "\"environments\": [";
    for (std::size_t i = 0; i < environments.list.size(); ++i) {
        const Environment& e = environments.list[i];
        // The comma goes before every element but the first, since JSON allows none after the
        // last.
        if (i > 0) out += ',';
        storage::new_line(out, 2);
        out += "{";
        storage::new_line(out, 3);
        out += "\"name\": ";
        append_json_string(out, e.name);
        out += ',';
        storage::new_line(out, 3);
        out += "\"variables\": [";
        for (std::size_t j = 0; j < e.variables.size(); ++j) {
            if (j > 0) out += ',';
            storage::new_line(out, 4);
            TRY(write_variable(out, e.variables[j]));
        }
        // With no variables the bracket closes at once, giving [] on one line; otherwise it goes
        // on a line of its own. The list of environments below does the same.
        if (!e.variables.empty()) storage::new_line(out, 3);
        out += ']';
        storage::new_line(out, 2);
        out += '}';
    }
    if (!environments.list.empty()) storage::new_line(out, 1);
    out += ']';
    storage::new_line(out, 0);
    out += '}';
    return out;
}

std::expected<Environments, std::string> environments_from_json(std::string_view text) {
    JsonReader r(text);
    Environments out;
    auto read = read_environments(r, out);
    // Text left over after the object is an error too, asked about only when the object itself was
    // read, so the first error is the one reported.
    if (read) read = r.expect_end();
    if (!read) return std::unexpected(r.error_text(read.error()));
    return out;
}

namespace {

// `out` starts empty and stays so when there is no text to read, which makes a missing file the
// same as no environments.
[[nodiscard]] std::expected<Environments, std::string> parse(const std::optional<std::string>& text) {
    Environments out;
    TRY(storage::read_record_file(environments_path(), text,
                                  [&](JsonReader& r) { return read_environments(r, out); }));
    return out;
}

} // namespace

std::expected<Environments, std::string> load_environments() {
    return parse(TRY(storage::read_data_file(environments_path())));
}

std::expected<void, std::string> save_environments(const Environments& environments) {
    // The text is built before write_data_file is called, so a secret that cannot be protected
    // fails the save with the file untouched.
    return storage::write_data_file(environments_path(), TRY(environments_to_json(environments)));
}

std::expected<void, std::string> update_environments(const std::function<void(Environments&)>& change) {
    return storage::update_data_file(environments_path(),
                                     [&](const std::optional<std::string>& text)
                                         -> std::expected<std::optional<std::string>, std::string> {
                                         // TRY returns from the lambda here, and update_data_file
                                         // passes that error on before it replaces anything.
                                         Environments environments = TRY(parse(text));
                                         // Runs with the file's lock held, so `change` must not
                                         // save or update the environments itself, which would ask
                                         // for that lock again.
                                         change(environments);
                                         return TRY(environments_to_json(environments));
                                     });
}

} // namespace larkspan
