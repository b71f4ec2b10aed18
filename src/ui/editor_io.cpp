#include "ui/editor_io.hpp"

namespace larkspan::ui {

namespace {
platform::Failure not_built() { return {platform::E_FAIL_CODE, "not built yet"}; }
} // namespace

platform::Result<HistoryEntry> capture_request(const RequestTab&) { return std::unexpected(not_built()); }
platform::Result<std::vector<KeyValue>> read_rows(const platform::StackPanel&) { return std::unexpected(not_built()); }
platform::Result<Auth> read_auth(const RequestTab&) { return std::unexpected(not_built()); }
platform::Result<void> load_request(RequestTab&, const HistoryEntry&) { return std::unexpected(not_built()); }
platform::Result<void> open_in_editor(const HistoryEntry&) { return std::unexpected(not_built()); }

} // namespace larkspan::ui
