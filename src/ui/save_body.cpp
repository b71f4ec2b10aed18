#include "ui/save_body.hpp"

#include <filesystem>

#include "http/save_name.hpp"
#include "platform/file_dialog.hpp"
#include "storage/file_store.hpp"
#include "ui/report.hpp"
#include "ui/response_view.hpp"
#include "ui/tabs.hpp"

namespace larkspan::ui {

std::expected<void, std::string> write_body_file(const std::string& path, std::string_view bytes) {
    // The same replace as the data folder's files: a crash leaves the old file or the whole new one,
    // never a body cut short. No lock file: the folder is the user's, not ours.
    return storage::replace_file(std::filesystem::path(path), bytes);
}

void save_response_body(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab || !tab->card || !tab->card->has_response || !tab->card->shown.bytes) return;
    const ResponseCard& card = *tab->card;
    platform::SaveFileRequest request{"Save response body",
                                      suggest_save_name(card.url, card.shown.response_headers)};
    // The bytes of this response, even if another arrives while the dialog is open.
    std::shared_ptr<const std::string> bytes = card.shown.bytes;
    platform::pick_save_path(
        card.SaveBody, std::move(request), [tab_id, bytes](std::optional<std::string> path) {
            if (!path) return;
            if (auto written = write_body_file(*path, *bytes); !written)
                report_tab_failure(tab_id, platform::Failure{platform::E_FAIL_CODE,
                                                             "could not save the body: " + written.error()});
        });
}

} // namespace larkspan::ui
