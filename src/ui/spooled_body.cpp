#include "ui/spooled_body.hpp"

#include <system_error>
#include <utility>

#include "storage/data_folder.hpp"

namespace larkspan::ui {

SpooledBody::~SpooledBody() {
    std::error_code ignored; // already gone (the user's cleanup) is what was wanted
    std::filesystem::remove(file_.path, ignored);
}

std::shared_ptr<const SpooledBody> adopt_spooled_body(const std::optional<BodyFile>& file) {
    if (!file) return nullptr;
    return std::make_shared<const SpooledBody>(*file);
}

std::filesystem::path spool_folder() {
    auto folder = data_dir();
    // The same checks as every file of the folder: never a folder of another user.
    auto ready = ready_data_folder(folder, true);
    return ready && *ready ? folder : std::filesystem::path{};
}

void remove_stale_spooled_bodies_at_start() {
    const auto folder = data_dir();
    if (auto ready = ready_data_folder(folder, false); !ready || !*ready) return;
    (void)remove_stale_spooled_bodies(folder);
}

void remove_spooled_bodies_at_exit() {
    // The same sweep as at start: nothing of this run can use its files any more.
    remove_stale_spooled_bodies_at_start();
}

} // namespace larkspan::ui
