#pragma once
// What the record files of our own (environments, settings, open tabs) share: reading a whole file
// as one JSON value with the records' messages, arrays, and the indented writing.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/json_reader.hpp"

namespace larkspan::storage {

// The elements of an array at the cursor, each read by `read_element`.
[[nodiscard]] JsonResult<void> read_json_array(JsonReader& r,
                                               const std::function<JsonResult<void>()>& read_element);

// Reads `text`, the content of the file at `path`, with `read` as one value and nothing after it.
// Missing, empty or white space only: false, and `read` is not called. The error is the path,
// " is damaged: " and the reader's message (or "stream did not contain valid UTF-8").
[[nodiscard]] std::expected<bool, std::string>
read_record_file(const std::filesystem::path& path, const std::optional<std::string>& text,
                 const std::function<JsonResult<void>(JsonReader&)>& read);

// A line break and the indentation of `level` (two spaces a level), as the favorites file has them.
void new_line(std::string& out, int level);

} // namespace larkspan::storage
