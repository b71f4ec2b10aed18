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

// Appends one line under the history lock, which is also held between processes (flock on
// history.jsonl.lock). The log is never opened through a link. The error is the failed file
// operation's text, or the data folder's refusal (see ready_data_folder).
[[nodiscard]] std::expected<void, std::string> append_history(const HistoryEntry& entry);

// Every readable entry, newest first. Never fails: an unreadable log is an empty history. For
// a log of any size the history window reads through history_index.hpp instead.
[[nodiscard]] std::vector<HistoryEntry> load_history();

// Deletes the log under the history lock; a missing log is success.
[[nodiscard]] std::expected<void, std::string> clear_history();

} // namespace larkspan
