#include "ui/session.hpp"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/dispatcher_queue.hpp"
#include "platform/try.hpp"
#include "ui/dialogs.hpp"
#include "ui/editor_io.hpp"
#include "ui/main_window.hpp"
#include "ui/markup.hpp"
#include "ui/tabs.hpp"
#include "ui/window_place.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

namespace {

[[nodiscard]] platform::Result<platform::SelectorBar> section_bar(const RequestTab& tab) {
    return find_named<platform::SelectorBar>(tab.tab_item.Content(), "RequestTabs");
}

// The looks run on a thread of their own, which only wakes the UI thread; the capture runs
// there, and the write (with its fsyncs) goes back to this thread so typing never waits on disk.
struct Saver {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::optional<OpenTabs> pending; // captured on the UI thread, not yet written
    std::string written;             // the JSON last written (or restored)
    std::thread thread;
    bool restored = false;             // UI thread only
    platform::ContentDialog set_aside; // likewise
    bool building = false;             // likewise: building the unbuilt pages has begun
    std::uint64_t restores = 0;        // likewise: a chain of page builds belongs to one window
};

// Never destroyed: a process may end (std::exit) with the window open, and a joinable thread's
// destructor would abort it.
Saver& saver() {
    static Saver* instance = new Saver;
    return *instance;
}

void write_out(const OpenTabs& tabs) {
    if (auto saved = save_open_tabs(tabs); !saved) {
        const std::string line = "failed to save the open tabs: " + saved.error() + "\n";
        (void)std::fwrite(line.data(), 1, line.size(), stderr); // the next change tries again
    }
}

// UI thread: captures and hands the tabs over when their text differs from the last written.
void look() {
    if (!main_window_exists()) return;
    keep_window_place(); // a small file of its own; a move or a resize is rare
    auto captured = capture_session();
    if (!captured) return; // a tab in the middle of being built; the next look sees it whole
    auto text = open_tabs_to_json(*captured);
    if (!text) return;
    Saver& s = saver();
    std::lock_guard lock(s.mutex);
    if (*text == s.written) return;
    s.written = std::move(*text);
    s.pending = std::move(*captured);
    s.wake.notify_all();
}

// One unbuilt page per turn of the event loop, so that input is never kept waiting by more than
// one page (a few milliseconds); it stops when its window is gone.
void build_unbuilt_pages(std::uint64_t restore) {
    if (restore != saver().restores || !build_next_unbuilt_page()) return;
    (void)platform::DispatcherQueue::GetForCurrentThread().TryEnqueue(
        [restore] { build_unbuilt_pages(restore); }); // refused once the loop is over
}

// The looks' own turn. The first one, a look after the window was shown (by then it has been
// painted), starts building the pages that restoring left for later.
void look_soon() {
    if (main_window_exists() && !saver().building) {
        saver().building = true;
        build_unbuilt_pages(saver().restores);
    }
    look();
}

void run_looks(platform::DispatcherQueue queue) {
    Saver& s = saver();
    std::unique_lock lock(s.mutex);
    while (!s.stopping) {
        if (s.pending) {
            OpenTabs tabs = std::move(*s.pending);
            s.pending.reset();
            lock.unlock();
            write_out(tabs);
            lock.lock();
            continue;
        }
        if (s.wake.wait_for(lock, SESSION_LOOK, [&] { return s.stopping || s.pending.has_value(); })) continue;
        lock.unlock();
        const bool queued = queue.TryEnqueue(look_soon);
        lock.lock();
        if (!queued) break; // the loop is over; the window's close writes the last state
    }
}

} // namespace

platform::Result<OpenTabs> capture_session() {
    OpenTabs session;
    const auto tabs = ordered_tabs();
    const auto selected = selected_tab();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        OpenTab open;
        open.entry = TRY(capture_request(*tabs[i]));
        open.entry.timestamp = 0; // the capture's clock would make every look a change
        if (!tabs[i]->title.empty()) open.title = tabs[i]->title;
        if (tabs[i]->unbuilt) {
            open.section = tabs[i]->unbuilt->section;
        } else {
            auto bar = TRY(section_bar(*tabs[i]));
            auto items = bar.Items();
            for (std::uint32_t k = 0; k < items.Size(); ++k)
                if (items.GetAt(k).IsSelected()) open.section = k;
        }
        if (tabs[i] == selected) session.selected = i;
        session.tabs.push_back(std::move(open));
    }
    return session;
}

platform::Result<std::optional<std::string>> restore_session() {
    std::optional<std::string> message;
    OpenTabs saved;
    if (auto loaded = load_open_tabs(); loaded) {
        saved = std::move(loaded->tabs);
        message = std::move(loaded->set_aside);
    } else {
        message = tr_fill("The open tabs could not be restored: %1", {loaded.error()});
    }
    // Only the selected tab's page is built before the first paint; the others are built when
    // first shown, or one per turn of the event loop once the looks have begun (see look_soon).
    // The selected one goes in first, which selects and builds it; the others are placed around it.
    const std::size_t count = saved.tabs.size();
    const std::size_t chosen = count == 0 ? 0 : std::min<std::size_t>(saved.selected, count - 1);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = k == 0 ? chosen : k <= chosen ? k - 1 : k;
        const OpenTab& open = saved.tabs[i];
        TRY(open_unbuilt_tab(UnbuiltPage{open.entry, open.section}, open.title.value_or(std::string()),
                             static_cast<std::uint32_t>(i)));
    }
    saver().restored = count > 0;
    saver().set_aside = platform::ContentDialog{};
    saver().building = false;
    ++saver().restores;
    if (count == 0) TRY(open_new_tab());

    // What was just read needs no write until something changes.
    if (auto text = open_tabs_to_json(saved); text && count > 0) {
        std::lock_guard lock(saver().mutex);
        saver().written = std::move(*text);
    }
    return message;
}

platform::Result<void> say_set_aside(const platform::UIElement& anchor, const std::string& message) {
    saver().set_aside = TRY(open_confirmation_dialog(anchor, "Open tabs not restored", message, "OK", nullptr));
    return {};
}

platform::ContentDialog set_aside_dialog() {
    return saver().set_aside;
}

bool tabs_were_restored() {
    return saver().restored;
}

void start_session_saving() {
    Saver& s = saver();
    if (s.thread.joinable()) return;
    auto queue = platform::DispatcherQueue::GetForCurrentThread();
    if (!queue) return;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = false;
        s.pending.reset();
    }
    s.thread = std::thread(run_looks, std::move(queue));
}

void stop_session_saving() {
    Saver& s = saver();
    if (!s.thread.joinable()) return;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        s.wake.notify_all();
    }
    s.thread.join();
    look(); // the last edits, and a capture the thread had no time to write
    std::optional<OpenTabs> last;
    {
        std::lock_guard lock(s.mutex);
        last.swap(s.pending);
        s.written.clear();
    }
    if (last) write_out(*last);
}

} // namespace larkspan::ui
