/*
 * Shared reading and layout helpers for the JSON record files; the caller's callbacks decide what
 * each value means, while the errors of a whole file get its path here.
 */
#include "storage/record_file.hpp"

#include "model/text.hpp"
#include "platform/try.hpp"
#include "storage/file_io.hpp"

namespace larkspan::storage {

JsonResult<void> read_json_array(JsonReader& r, const std::function<JsonResult<void>()>& read_element) {
    if (r.peek() != '[') return std::unexpected(r.invalid_type("a sequence"));
    TRY(r.enter());
    // A failed next_element leaves the function from within the loop condition; false ends the
    // array.
    for (bool first = true; TRY(r.next_element(first)); first = false)
        TRY(read_element());
    return {};
}

std::expected<bool, std::string> read_record_file(const std::filesystem::path& path,
                                                  const std::optional<std::string>& text,
                                                  const std::function<JsonResult<void>(JsonReader&)>& read) {
    if (!text) return false;
    if (!is_valid_utf8(*text))
        return std::unexpected(display_path(path) + " is damaged: stream did not contain valid UTF-8");
    if (trim_white_space(*text).empty()) return false;
    JsonReader r(*text);
    auto done = read(r);
    // Runs only after a successful read, so the first error is the one reported.
    if (done) done = r.expect_end();
    if (!done) return std::unexpected(display_path(path) + " is damaged: " + r.error_text(done.error()));
    return true;
}

void new_line(std::string& out, int level) {
    out += '\n';
    // Level 2 gives four spaces; a negative level would convert to a huge count.
    out.append(static_cast<std::size_t>(level) * 2, ' ');
}

} // namespace larkspan::storage
