#include "ui/save_body.hpp"

#include <filesystem>
#include <system_error>
#include <thread>

#include "http/save_name.hpp"
#include "platform/dispatcher_queue.hpp"
#include "platform/file_dialog.hpp"
#include "storage/file_store.hpp"
#include "ui/report.hpp"
#include "ui/response_view.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

std::expected<void, std::string> write_body_file(const std::string& path, std::string_view bytes) {
    // The same replace as the data folder's files: a crash leaves the old file or the whole new one,
    // never a body cut short. No lock file: the folder is the user's, not ours.
    return storage::replace_file(std::filesystem::path(path), bytes);
}

std::expected<void, std::string> copy_body_file(const std::string& path, const SpooledBody& body) {
    return storage::replace_file_with_copy(std::filesystem::path(path), body.path());
}

namespace {

void report_save_failure(std::uint64_t tab_id, const std::string& error) {
    report_tab_failure(tab_id, platform::Failure{platform::E_FAIL_CODE, "could not save the body: " + error});
}

} // namespace

void save_response_body(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab || !tab->card || !tab->card->has_response || !tab->card->shown.bytes) return;
    const ResponseCard& card = *tab->card;
    platform::SaveFileRequest request{tr_plain("Save response body"),
                                      suggest_save_name(card.url, card.shown.response_headers)};
    // The bytes of this response, even if another arrives while the dialog is open (holding the
    // streamed file keeps it until the copy is done, whatever the tab does meanwhile).
    std::shared_ptr<const std::string> bytes = card.shown.bytes;
    std::shared_ptr<const SpooledBody> spooled = card.shown.spooled;
    platform::pick_save_path(
        card.SaveBody, std::move(request), [tab_id, bytes, spooled](std::optional<std::string> path) {
            if (!path) return;
            if (!spooled) {
                if (auto written = write_body_file(*path, *bytes); !written) report_save_failure(tab_id, written.error());
                return;
            }
            // Copying and syncing a gigabyte takes seconds: off the UI thread, the failure posted back.
            auto queue = platform::DispatcherQueue::GetForCurrentThread();
            try {
                std::thread([tab_id, spooled, target = std::move(*path), queue] {
                    auto written = copy_body_file(target, *spooled);
                    if (!written)
                        (void)queue.TryEnqueue([tab_id, error = written.error()] { report_save_failure(tab_id, error); });
                }).detach();
            } catch (const std::system_error& error) {
                report_save_failure(tab_id, error.what());
            }
        });
}

} // namespace larkspan::ui
