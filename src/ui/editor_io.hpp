#pragma once
// The two conversions between a request page and a HistoryEntry.
#include <vector>

#include "model/records.hpp"
#include "platform/failure.hpp"
#include "platform/xaml.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

[[nodiscard]] platform::Result<HistoryEntry> capture_request(const RequestTab& tab);
// The kind of a captured entry's body type label; a label not in the list is None.
[[nodiscard]] BodyKind body_kind_of(const HistoryEntry& entry);
[[nodiscard]] platform::Result<std::vector<KeyValue>> read_rows(const platform::StackPanel& list);
// Reads element properties only, so it cannot fail.
[[nodiscard]] Auth read_auth(const RequestTab& tab);
[[nodiscard]] platform::Result<void> load_request(RequestTab& tab, const HistoryEntry& entry);
// Loads the entry into the selected tab (or a new one) and brings the main window to the front.
[[nodiscard]] platform::Result<void> open_in_editor(const HistoryEntry& entry);

} // namespace larkspan::ui
