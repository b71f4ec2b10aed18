#include "ui/body_filter.hpp"

#include <cerrno>
#include <memory>
#include <stop_token>
#include <system_error>
#include <thread>

#include "http/response_text.hpp"
#include "platform/dispatcher_queue.hpp"
#include "storage/file_io.hpp"
#include "storage/file_store.hpp"
#include "ui/find_bar.hpp"
#include "ui/response_view.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

std::string filter_result_text(const std::expected<JqOutput, std::string>& output) {
    if (!output) return output.error();
    std::string text = output->text;
    if (output->cut) text += TRUNCATION_NOTICE;
    if (!output->error.empty()) {
        if (!text.empty()) text += "\n\n";
        text += output->error;
    }
    return text;
}

namespace {

// The filter reads a body streamed to a file whole, up to this size: jq holds about nine bytes
// of values for each byte of JSON (94 MB for 10 MB), so a gigabyte body would take some 9 GB.
constexpr std::uint64_t FILTER_FILE_LIMIT = std::uint64_t{256} << 20;

// tr() escapes for markup; this text, set as it is, and its translations hold nothing it escapes.
std::string too_large_text(std::uint64_t size) {
    std::string text = tr("The filter reads bodies of up to %1; this one is %2. Save it to filter it with jq.");
    for (const auto& [mark, value] : {std::pair{std::string_view("%1"), format_size_text(FILTER_FILE_LIMIT)},
                                      std::pair{std::string_view("%2"), format_size_text(size)}})
        if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}

// The filter's result of one run, on the worker: a streamed body is read whole from its file
// here, since memory keeps only its start. `unreadable` starts the message when it cannot be.
std::string filter_on_worker(const std::string& expression, const std::shared_ptr<const std::string>& body,
                             const std::shared_ptr<const SpooledBody>& spooled, const std::string& unreadable,
                             std::stop_token stop) {
    if (!spooled) return filter_result_text(run_jq_filter(*body, expression, DISPLAY_CAP, stop));
    auto whole = storage::read_whole_file(spooled->path());
    if (whole && *whole) return filter_result_text(run_jq_filter(**whole, expression, DISPLAY_CAP, stop));
    // Only the user's own hand removes the file while the card holds it.
    return unreadable + " " + (whole ? storage::os_error_text(ENOENT) : whole.error());
}

void show_filtered(RequestTab& tab) {
    ResponseCard& card = *tab.card;
    const OutcomeTexts& texts = card.shown;
    if (card.filtered)
        tab.ResponseBody.SetText(*card.filtered);
    else
        tab.ResponseBody.SetText(card.raw && !texts.raw.empty() ? texts.raw : texts.body);
    update_response_panes(tab);
    refresh_find(tab, true);
}

} // namespace

void apply_body_filter(RequestTab& tab) {
    ResponseCard& card = *tab.card;
    card.filter_stop.request_stop();
    const std::uint64_t run = ++card.filter_run;
    const std::string expression = card.FilterBox.Text();
    const bool json =
        card.has_response && card.shown.body_class.kind == ContentKind::Json && card.shown.bytes;
    if (expression.find_first_not_of(" \t\r\n") == std::string::npos || !json) {
        const bool was_filtered = card.filtered.has_value();
        card.filtered.reset();
        if (was_filtered) show_filtered(tab);
        return;
    }
    const auto& spooled = card.shown.spooled;
    if (spooled && spooled->size() > FILTER_FILE_LIMIT) {
        card.filtered = too_large_text(spooled->size());
        show_filtered(tab);
        return;
    }
    auto queue = platform::DispatcherQueue::GetForCurrentThread();
    if (!queue) return;
    card.filter_stop = std::stop_source();
    const std::uint64_t tab_id = tab.tab_id;
    // A body of up to 50 MB takes jq a good part of a second: never on the UI thread.
    auto work = [tab_id, run, expression, body = card.shown.bytes, spooled, stop = card.filter_stop.get_token(),
                 unreadable = tr("The filter could not read the body:"), queue = std::move(queue)] {
        auto text = std::make_shared<std::string>(filter_on_worker(expression, body, spooled, unreadable, stop));
        if (stop.stop_requested()) return;
        // A refused handler means the UI thread is gone; nothing can show the result.
        (void)queue.TryEnqueue([tab_id, run, text] {
            auto found = find_tab(tab_id);
            if (!found || !found->card || found->card->filter_run != run) return;
            found->card->filtered = std::move(*text);
            show_filtered(*found);
        });
    };
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error& error) {
        card.filtered = tr_fill("could not start the filter: %1", {error.what()});
        show_filtered(tab);
    }
}

platform::Result<void> wire_body_filter(RequestTab& tab) {
    const std::uint64_t id = tab.tab_id;
    tab.card->FilterBox.TextChanged([id](const platform::Object&, platform::TextChangedEventArgs&) {
        if (auto found = find_tab(id); found && found->card) apply_body_filter(*found);
    });
    return {};
}

} // namespace larkspan::ui
