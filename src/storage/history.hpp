#pragma once
// The history log: history.jsonl in the data folder, one compact entry per line, oldest first.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "model/records.hpp"

namespace larkspan {

// data_dir() / "history.jsonl".
[[nodiscard]] std::filesystem::path history_path();

// Appends one line under the history lock. The error is the failed file operation's text.
[[nodiscard]] std::expected<void, std::string> append_history(const HistoryEntry& entry);

// Every readable entry, newest first. Never fails: an unreadable log is an empty history.
[[nodiscard]] std::vector<HistoryEntry> load_history();

// Deletes the log under the history lock; a missing log is success.
[[nodiscard]] std::expected<void, std::string> clear_history();

} // namespace larkspan
