#include "history_window/history_window.hpp"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <expected>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "history_window/history_rows.hpp"
#include "history_window/history_search.hpp"
#include "model/text.hpp"
#include "platform/dispatcher_queue.hpp"
#include "platform/try.hpp"
#include "platform/xaml.hpp"
#include "storage/favorites.hpp"
#include "storage/history.hpp"
#include "storage/history_index.hpp"
#include "ui/access_guard.hpp"
#include "ui/dialogs.hpp"
#include "ui/editor_io.hpp"
#include "ui/history_hooks.hpp"
#include "ui/keyboard.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {
namespace {

using platform::Failure;
using platform::Result;

constexpr std::string_view HISTORY_EMPTY = "No requests yet. Requests you send are saved here.";
constexpr std::string_view FAVORITES_EMPTY =
    "No favorites yet. Use the Favorite button next to Send to save a request.";
constexpr std::string_view HISTORY_PLACEHOLDER =
    "Search by method, URL, status, parameter, header, cookie or body";
constexpr std::string_view FAVORITES_PLACEHOLDER =
    "Search by name, method, URL, parameter, header, cookie or body";

// The worker indexing the log. Its end joins the thread, after telling it to stop; the building
// looks at that between blocks, so the wait is short.
struct IndexJob {
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread;
    IndexJob() = default;
    IndexJob(const IndexJob&) = delete;
    IndexJob& operator=(const IndexJob&) = delete;
    ~IndexJob() { stop->store(true); }
};

struct HistoryWindowState {
    platform::Window window;
    platform::TextBox search_box;
    platform::ListView list;
    platform::TextBlock summary;
    platform::Button action_button;
    platform::TextBlock action_label;
    // The history: the newest entries, read at once from the end of the log, and once the worker
    // has built it, the index of the whole log, whose records are read when their rows are made.
    // A log of fewer than ROW_LIMIT entries is all in `newest` and needs no index.
    std::vector<HistoryEntry> newest; // newest first
    SearchIndex newest_search;
    bool newest_is_all = true;
    std::shared_ptr<const HistoryIndex> index;
    std::unique_ptr<IndexJob> indexing; // while the index is built
    std::uint64_t job = 0;              // which building the worker's posts belong to
    int indexed_percent = 0;
    std::expected<std::vector<Favorite>, std::string> favorites;
    // The rows' positions: in the favorites, in `newest`, or (view_in_index) records of the index;
    // on the History page also the rows' entries, which the list makes its rows from as they come
    // into view.
    std::vector<std::size_t> view;
    std::vector<HistoryEntry> shown;
    bool view_in_index = false;
    bool favorites_page = false;
    SearchIndex favorites_index;
};

using GuardedState = AccessGuarded<std::optional<HistoryWindowState>>;

GuardedState& guarded_state() {
    thread_local GuardedState guard("history window state");
    return guard;
}

constexpr std::string_view WINDOW_MARKUP_BEFORE = "<Grid ";
constexpr std::string_view WINDOW_MARKUP_AFTER = R"( Padding="16,8,16,16" RowSpacing="12">
  <Grid.RowDefinitions>
    <RowDefinition Height="Auto"/>
    <RowDefinition Height="Auto"/>
    <RowDefinition Height="*"/>
    <RowDefinition Height="Auto"/>
  </Grid.RowDefinitions>
  <SelectorBar x:Name="Pages">
    <SelectorBarItem Text="{tr:History}" IsSelected="True"/>
    <SelectorBarItem Text="{tr:Favorites}"/>
  </SelectorBar>
  <Grid Grid.Row="1" ColumnSpacing="8">
    <Grid.ColumnDefinitions>
      <ColumnDefinition Width="*"/>
      <ColumnDefinition Width="Auto"/>
    </Grid.ColumnDefinitions>
    <TextBox x:Name="SearchBox" Height="36" Padding="10,8,6,5" AutomationProperties.Name="{tr:Search}" IsSpellCheckEnabled="False"/>
    <Button x:Name="ActionButton" Grid.Column="1" Height="36" MinWidth="150">
      <StackPanel Orientation="Horizontal" Spacing="8">
        <FontIcon Glyph="&#xE74D;" FontSize="14"/>
        <TextBlock x:Name="ActionLabel" Text="{tr:Clear history}"/>
      </StackPanel>
    </Button>
  </Grid>
  <Border Grid.Row="2" CornerRadius="8" BorderThickness="1" Background="{ThemeResource CardBackgroundFillColorDefaultBrush}" BorderBrush="{ThemeResource CardStrokeColorDefaultBrush}">
    <ListView x:Name="HistoryList" SelectionMode="Single" Padding="0,4" AutomationProperties.Name="{tr:Requests}"/>
  </Border>
  <TextBlock x:Name="Summary" Grid.Row="3" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
</Grid>)";

std::string window_markup() {
    std::string markup(WINDOW_MARKUP_BEFORE);
    markup += XMLNS;
    markup += with_texts(WINDOW_MARKUP_AFTER);
    return markup;
}

// The counted sentences of the summary line, whole, so that a language can place the number and
// the noun's form as it needs: each pair is the text for one, then for any other count.
struct CountedTexts {
    std::string_view none[2];     // "No matches among %1 ..."
    std::string_view all[2];      // "%1 ... Double-click one to load it."
    std::string_view matching[2]; // "%1 of %2 ... match. ..."
};

constexpr CountedTexts REQUEST_COUNTS{
    {"No matches among %1 request.", "No matches among %1 requests."},
    {"%1 request. Double-click one to load it.", "%1 requests. Double-click one to load it."},
    {"%1 of %2 request match. Double-click one to load it.", "%1 of %2 requests match. Double-click one to load it."},
};
constexpr CountedTexts FAVORITE_COUNTS{
    {"No matches among %1 favorite.", "No matches among %1 favorites."},
    {"%1 favorite. Double-click one to load it.", "%1 favorites. Double-click one to load it."},
    {"%1 of %2 favorite match. Double-click one to load it.", "%1 of %2 favorites match. Double-click one to load it."},
};
constexpr CountedTexts NEWEST_COUNTS{
    {"No matches among the newest %1 request.", "No matches among the newest %1 requests."},
    {"Showing the newest %1 request.", "Showing the newest %1 requests."},
    {"%1 of the newest %2 request match.", "%1 of the newest %2 requests match."},
};

std::string_view counted(const std::string_view (&forms)[2], std::size_t count) {
    return forms[count == 1 ? 0 : 1];
}

void report(const Result<void>& result) {
    if (!result) report_failure("history window: ", result.error());
}

SearchIndex favorites_search_index(const std::expected<std::vector<Favorite>, std::string>& favorites) {
    return favorites ? index_favorites(*favorites) : SearchIndex{};
}

// The record position behind the selected row; nothing when no row of the view is selected.
std::optional<std::size_t> selected_position(const HistoryWindowState& window) {
    auto selected = window.list.SelectedIndex();
    if (selected < 0 || static_cast<std::size_t>(selected) >= window.view.size()) return std::nullopt;
    return window.view[static_cast<std::size_t>(selected)];
}

// The entry behind the selected row, copied; nothing when no row of the view is selected.
std::optional<HistoryEntry> selected_entry() {
    auto state = guarded_state().read();
    if (!*state) return std::nullopt;
    const auto& window = **state;
    auto selected = selected_position(window);
    if (!selected) return std::nullopt;
    auto position = *selected;
    if (window.favorites_page) {
        if (!window.favorites || position >= window.favorites->size()) return std::nullopt;
        return (*window.favorites)[position].entry;
    }
    auto row = static_cast<std::size_t>(window.list.SelectedIndex());
    if (row >= window.shown.size()) return std::nullopt;
    return window.shown[row];
}

// Row `row` of the list as it is now, made when the list first needs it; empty when the view has
// no such row (the list is ahead of a change) or its markup does not load.
platform::UIElement make_row(std::uint32_t row) {
    std::string markup;
    {
        auto state = guarded_state().read();
        if (!*state) return {};
        const auto& window = **state;
        if (row >= window.view.size()) return {};
        if (window.favorites_page) {
            if (!window.favorites || window.view[row] >= window.favorites->size()) return {};
            markup = favorite_row_markup((*window.favorites)[window.view[row]]);
        } else {
            if (row >= window.shown.size()) return {};
            markup = history_row_markup(window.shown[row]);
        }
    }
    auto element = load_xaml<platform::UIElement>(markup);
    if (!element) {
        report(std::unexpected(std::move(element).error()));
        return {};
    }
    return *element;
}

void open_selected_row() {
    auto entry = selected_entry();
    if (!entry) return;
    auto opened = open_in_editor(*entry);
    if (!opened) {
        report_failure("failed to load request: ", opened.error());
        return;
    }
    close_history_window();
}

void reload_favorites() {
    if (!history_window_open()) return;
    auto favorites = load_favorites();
    auto index = favorites_search_index(favorites);
    {
        auto state = guarded_state().write();
        if (!*state) return;
        (*state)->favorites = std::move(favorites);
        (*state)->favorites_index = std::move(index);
    }
    report(refresh_view());
}

[[nodiscard]] Result<void> clear_history_confirmed() {
    auto cleared = clear_history();
    if (!cleared)
        return std::unexpected(Failure{platform::E_FAIL_CODE, tr_fill("Could not clear history: %1", {cleared.error()})});
    {
        auto state = guarded_state().write();
        if (!*state) return {};
        auto& window = **state;
        window.indexing.reset();
        window.index.reset();
        window.newest.clear();
        window.newest_search = SearchIndex{};
        window.newest_is_all = true;
    }
    return refresh_view();
}

[[nodiscard]] Result<void> ask_clear_history() {
    std::size_t count = 0;
    platform::ListView anchor;
    {
        auto state = guarded_state().read();
        if (!*state) return {};
        const auto& window = **state;
        // Asked only when the count is known: the button waits for the index.
        if (!window.newest_is_all && !window.index) return {};
        count = window.index ? window.index->size() : window.newest.size();
        anchor = window.list;
    }
    return show_confirmation_dialog(anchor, "Clear history", clear_history_message(count), "Clear history",
                                    clear_history_confirmed);
}

[[nodiscard]] Result<void> delete_favorite_confirmed(const Favorite& favorite) {
    auto deleted = delete_favorite(favorite);
    if (!deleted)
        return std::unexpected(
            Failure{platform::E_FAIL_CODE, tr_fill("Could not delete the favorite: %1", {deleted.error()})});
    reload_favorites();
    return {};
}

[[nodiscard]] Result<void> ask_delete_favorite() {
    Favorite favorite;
    platform::ListView anchor;
    {
        auto state = guarded_state().read();
        if (!*state || !(*state)->favorites_page || !(*state)->favorites) return {};
        const auto& window = **state;
        auto position = selected_position(window);
        if (!position || *position >= window.favorites->size()) return {};
        favorite = (*window.favorites)[*position];
        anchor = window.list;
    }
    return show_confirmation_dialog(anchor, "Delete favorite", delete_favorite_message(favorite.name),
                                    "Delete", [favorite] { return delete_favorite_confirmed(favorite); });
}

bool on_favorites_page() {
    auto state = guarded_state().read();
    return *state && (*state)->favorites_page;
}

void on_page_changed(const platform::SelectorBar& pages) {
    auto item = pages.SelectedItem();
    std::uint32_t page = 0;
    if (!item || !pages.Items().IndexOf(item, page)) return;
    {
        auto state = guarded_state().write();
        if (!*state) return;
        (*state)->favorites_page = page == 1; // History, Favorites
    }
    report(refresh_view());
}

void on_action() {
    report(on_favorites_page() ? ask_delete_favorite() : ask_clear_history());
}

void on_list_key(platform::KeyRoutedEventArgs& args) {
    if (args.Key() == platform::VirtualKey::Enter) {
        args.SetHandled(true);
        open_selected_row();
    } else if (args.Key() == platform::VirtualKey::Delete && on_favorites_page()) {
        args.SetHandled(true);
        report(ask_delete_favorite());
    }
}

void on_window_closed(const platform::Object& sender) {
    std::optional<HistoryWindowState> released;
    {
        auto state = guarded_state().write();
        if (!*state || !same_object((*state)->window, sender)) return;
        released = std::move(*state);
        state->reset();
    }
    // The objects are released here, with the guard free again.
}

// The progress line of the History page while the rest of the log is indexed: what the newest
// entries show, and how far the index has come.
std::string indexing_summary(std::size_t shown, std::size_t matches, std::string_view query, int percent) {
    const std::string count = std::to_string(shown);
    std::string text;
    if (matches == 0)
        text = tr_fill(counted(NEWEST_COUNTS.none, shown), {count});
    else if (trim_white_space(query).empty())
        text = tr_fill(counted(NEWEST_COUNTS.all, shown), {count});
    else
        text = tr_fill(counted(NEWEST_COUNTS.matching, shown), {std::to_string(matches), count});
    return text + " " + tr_fill("Indexing the whole history: %1%", {std::to_string(percent)});
}

void on_index_progress(std::uint64_t job, int percent) {
    platform::TextBlock summary;
    std::string line;
    {
        auto state = guarded_state().write();
        if (!*state || (*state)->job != job || !(*state)->indexing) return;
        auto& window = **state;
        window.indexed_percent = percent;
        if (window.favorites_page || window.view_in_index) return;
        auto query = window.search_box.Text();
        auto matches = find_matches(window.newest_search, search_key(query), ROW_LIMIT);
        line = indexing_summary(window.newest.size(), matches.count, query, percent);
        summary = window.summary;
    }
    summary.SetText(line);
}

// Whether the rows shown from `newest` are the index's rows for the same search: the usual case
// (nothing was sent since the window opened), when the rows and the selection can stay.
bool same_rows(const HistoryWindowState& window, const HistoryIndex& index,
               const std::vector<std::size_t>& records) {
    if (window.view_in_index || window.view.size() != records.size()) return false;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (window.view[i] >= index.size() || records[i] != index.size() - 1 - window.view[i]) return false;
    if (records.empty()) return true;
    auto first = read_history_record(index, records.front());
    auto last = read_history_record(index, records.back());
    return first && last && *first == window.newest[window.view.front()] &&
           *last == window.newest[window.view.back()];
}

void on_index_built(std::uint64_t job, std::shared_ptr<std::expected<HistoryIndex, std::string>> built) {
    std::unique_ptr<IndexJob> finished;
    bool keep_rows = false;
    platform::TextBlock summary;
    platform::Button action_button;
    std::string line;
    std::size_t total = 0;
    {
        auto state = guarded_state().write();
        if (!*state || (*state)->job != job || !(*state)->indexing) return;
        auto& window = **state;
        finished = std::move(window.indexing);
        if (!*built) {
            // The log read at open but not now: the newest entries stay what the window shows.
            report_failure("history window: ",
                           Failure{platform::E_FAIL_CODE, "Could not index the history: " + built->error()});
            window.newest_is_all = true;
        } else {
            window.index = std::make_shared<const HistoryIndex>(std::move(**built));
            // The Favorites page shows nothing of the history; its own refresh comes with the switch.
            if (window.favorites_page)
                keep_rows = true;
            else {
                auto query = window.search_box.Text();
                auto matches = find_history_matches(*window.index, search_key(query), ROW_LIMIT);
                if (same_rows(window, *window.index, matches.newest)) {
                    keep_rows = true;
                    window.view = std::move(matches.newest);
                    window.view_in_index = true;
                    total = window.index->size();
                    line = summary_text(total, matches.count, query, HISTORY_EMPTY, "request");
                    summary = window.summary;
                    action_button = window.action_button;
                }
            }
        }
    }
    // The worker has posted its last; joining it now takes no longer than its return.
    finished.reset();
#ifdef __GLIBC__
    // The building's scratch (read buffers and growing blocks of four threads) is free now but
    // stays in the allocator's arenas: about 0.07 of the log's size in resident memory at a million
    // lines, given back here.
    (void)malloc_trim(0);
#endif
    if (keep_rows) {
        if (summary) {
            action_button.SetIsEnabled(total > 0);
            summary.SetText(line);
        }
        return;
    }
    report(refresh_view());
}

// Runs on the worker: the index of the whole log, posted back to the window's thread with the
// progress on the way (once per percent, so the queue carries at most a hundred of them).
void index_worker(platform::DispatcherQueue queue, std::uint64_t job,
                  std::shared_ptr<std::atomic<bool>> stop) {
#ifdef __linux__
    // Below the window's own thread, which paints its first frame while this starts; the threads
    // that the building starts inherit it. A refusal leaves the usual priority.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
#endif
    int told = -1;
    auto progress = [&](std::uint64_t done, std::uint64_t total) {
        if (stop->load()) return false;
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        if (percent != told) {
            told = percent;
            (void)queue.TryEnqueue([job, percent] { on_index_progress(job, percent); });
        }
        return true;
    };
    auto built = std::make_shared<std::expected<HistoryIndex, std::string>>(
        build_history_index(append_entry_fields, progress));
    if (stop->load()) return;
    // A refused handler (the UI thread has shut down) takes the index with it; nothing can show it.
    (void)queue.TryEnqueue([job, built] { on_index_built(job, built); });
}

// The newest entries now, and the rest on a worker when there is more of the log than they are.
void load_history_view(HistoryWindowState& state) {
    auto newest = read_newest_history(ROW_LIMIT);
    state.newest = std::move(newest.entries);
    state.newest_search = index_history(state.newest);
    state.newest_is_all = state.newest.size() < ROW_LIMIT;
    if (state.newest_is_all) return;
    auto queue = platform::DispatcherQueue::GetForCurrentThread();
    thread_local std::uint64_t jobs = 0;
    state.job = ++jobs;
    auto job = std::make_unique<IndexJob>();
    try {
        if (queue) job->thread = std::jthread(index_worker, std::move(queue), state.job, job->stop);
    } catch (const std::system_error& error) {
        report_failure(
            "history window: ",
            Failure{platform::E_FAIL_CODE, std::string("could not index the history: ") + error.what()});
    }
    if (job->thread.joinable()) {
        state.indexing = std::move(job);
    } else {
        // Without a worker the window still shows the newest entries, as a whole history.
        state.newest_is_all = true;
    }
}

[[nodiscard]] Result<HistoryWindowState> build_window(platform::Window window) {
    window.SetTitle(tr_plain("History and favorites"));
    window.SetAppIcon();
    window.SetMicaBackdrop();
    auto root = TRY(load_xaml<platform::Grid>(window_markup()));
    window.SetContent(root);

    HistoryWindowState state;
    state.window = window;
    state.search_box = TRY(find_named<platform::TextBox>(root, "SearchBox"));
    state.list = TRY(find_named<platform::ListView>(root, "HistoryList"));
    state.summary = TRY(find_named<platform::TextBlock>(root, "Summary"));
    state.action_button = TRY(find_named<platform::Button>(root, "ActionButton"));
    state.action_label = TRY(find_named<platform::TextBlock>(root, "ActionLabel"));
    auto pages = TRY(find_named<platform::SelectorBar>(root, "Pages"));

    // Handlers find the state when they run; they hold none of its objects.
    pages.SelectionChanged([](const platform::SelectorBar& sender, auto&) { on_page_changed(sender); });
    state.search_box.TextChanged([](const platform::Object&, auto&) { report(refresh_view()); });
    state.search_box.KeyDown([](const platform::Object&, platform::KeyRoutedEventArgs& args) {
        if (args.Key() != platform::VirtualKey::Enter) return;
        args.SetHandled(true);
        open_selected_row();
    });
    state.list.DoubleTapped([](const platform::Object&, auto&) { open_selected_row(); });
    state.list.KeyDown(
        [](const platform::Object&, platform::KeyRoutedEventArgs& args) { on_list_key(args); });
    state.action_button.Click([](const platform::Object&, auto&) { on_action(); });
    window.Closed([](const platform::Object& sender, auto&) { on_window_closed(sender); });
    // The window closes with Escape and Ctrl+W, as dialog-like windows of the desktop do.
    TRY(ui::add_accelerator(root, "None", "Escape", [] { close_history_window(); }));
    TRY(ui::add_accelerator(root, "Control", "W", [] { close_history_window(); }));

    load_history_view(state);
    state.favorites = load_favorites();
    state.favorites_index = favorites_search_index(state.favorites);
    return state;
}

} // namespace

void install_history_window_hooks() {
    set_history_window_hooks(
        {.open = open_history_window, .close = close_history_window, .favorites_changed = favorites_changed});
}

Result<void> open_history_window() {
    platform::Window open;
    {
        auto state = guarded_state().read();
        if (*state) open = (*state)->window;
    }
    if (open) {
        open.Activate();
        return {};
    }

    auto window = platform::Window::create();
    auto built = build_window(window);
    if (!built) {
        window.Close();
        return std::unexpected(std::move(built).error());
    }
    {
        auto state = guarded_state().write();
        *state = std::move(*built);
    }
    auto refreshed = refresh_view();
    if (!refreshed) {
        // A window that could not show its list is not left behind half built.
        close_history_window();
        return refreshed;
    }
    window.Resize(960, 680);
    window.Activate();
    return {};
}

void close_history_window() {
    std::optional<HistoryWindowState> released;
    {
        auto state = guarded_state().write();
        if (!*state) return;
        released = std::move(*state);
        state->reset();
    }
    released->window.Close();
}

bool history_window_open() {
    return guarded_state().read()->has_value();
}

platform::Window history_window() {
    auto state = guarded_state().read();
    return *state ? (*state)->window : platform::Window{};
}

void favorites_changed() {
    reload_favorites();
}

bool history_indexed() {
    auto state = guarded_state().read();
    return *state && !(*state)->indexing;
}

Result<void> refresh_view() {
    platform::TextBox search_box;
    platform::ListView list;
    platform::TextBlock summary;
    platform::Button action_button;
    platform::TextBlock action_label;
    bool favorites_page = false;
    bool available = false;
    std::uint32_t rows = 0;
    std::string summary_line;
    {
        auto guard = guarded_state().write();
        if (!*guard) return {};
        auto& state = **guard;
        search_box = state.search_box;
        list = state.list;
        summary = state.summary;
        action_button = state.action_button;
        action_label = state.action_label;
        favorites_page = state.favorites_page;

        // The machine's zone may have changed since the last refresh; once per refresh is enough.
        tzset();
        auto query = state.search_box.Text();
        auto key = search_key(query);
        state.shown.clear();
        if (favorites_page && !state.favorites) {
            summary_line = tr_fill("Could not read favorites: %1", {state.favorites.error()});
            state.view.clear();
        } else if (favorites_page) {
            auto matches = find_matches(state.favorites_index, key, ROW_LIMIT);
            state.view = std::move(matches.first);
            summary_line =
                summary_text(state.favorites->size(), matches.count, query, FAVORITES_EMPTY, "favorite");
            available = !state.view.empty();
        } else if (state.index) {
            auto matches = find_history_matches(*state.index, key, ROW_LIMIT);
            state.view.clear();
            state.view_in_index = true;
            state.shown.reserve(matches.newest.size());
            for (auto record : matches.newest) {
                // A record that no longer reads (the log was changed under the window) has no row.
                auto entry = read_history_record(*state.index, record);
                if (!entry) continue;
                state.view.push_back(record);
                state.shown.push_back(std::move(*entry));
            }
            summary_line = summary_text(state.index->size(), matches.count, query, HISTORY_EMPTY, "request");
            available = state.index->size() > 0;
        } else {
            auto matches = find_matches(state.newest_search, key, ROW_LIMIT);
            state.view = std::move(matches.first);
            state.view_in_index = false;
            state.shown.reserve(state.view.size());
            for (auto position : state.view)
                state.shown.push_back(state.newest[position]);
            if (state.newest_is_all) {
                summary_line =
                    summary_text(state.newest.size(), matches.count, query, HISTORY_EMPTY, "request");
                available = !state.newest.empty();
            } else {
                summary_line =
                    indexing_summary(state.newest.size(), matches.count, query, state.indexed_percent);
            }
        }
        rows = static_cast<std::uint32_t>(state.view.size());
    }

    // The list's own events may run handlers, and it makes its rows through the state, so the
    // guard is free from here on.
    list.SetRowSource(rows, make_row);
    if (rows > 0) list.SetSelectedIndex(0);
    search_box.SetPlaceholderText(tr_plain(favorites_page ? FAVORITES_PLACEHOLDER : HISTORY_PLACEHOLDER));
    action_label.SetText(tr_plain(favorites_page ? "Delete favorite" : "Clear history"));
    action_button.SetIsEnabled(available);
    summary.SetText(summary_line);
    return {};
}

bool entry_matches(const HistoryEntry& entry, std::string_view query) {
    auto key = search_key(query);
    if (key.empty()) return true;
    std::string fields;
    append_entry_fields(fields, entry);
    return fields.find(key) != std::string::npos;
}

bool favorite_matches(const Favorite& favorite, std::string_view query) {
    auto key = search_key(query);
    return key.empty() || unicode_lower(favorite.name).find(key) != std::string::npos ||
           entry_matches(favorite.entry, query);
}

std::string clear_history_message(std::size_t count) {
    return tr_fill(count == 1 ? "Delete %1 request from the history? Favorites are kept. This can't be undone."
                              : "Delete %1 requests from the history? Favorites are kept. This can't be undone.",
                   {std::to_string(count)});
}

std::string delete_favorite_message(std::string_view name) {
    return tr_fill("Delete the favorite \"%1\"?", {name});
}

std::string summary_text(std::size_t total, std::size_t matches, std::string_view query,
                         std::string_view empty_text, std::string_view noun) {
    if (total == 0) return tr_plain(empty_text);
    const CountedTexts& forms = noun == "favorite" ? FAVORITE_COUNTS : REQUEST_COUNTS;
    const std::string count = std::to_string(total);
    if (matches == 0) return tr_fill(counted(forms.none, total), {count});
    std::string text = trim_white_space(query).empty()
                           ? tr_fill(counted(forms.all, total), {count})
                           : tr_fill(counted(forms.matching, total), {std::to_string(matches), count});
    if (matches > ROW_LIMIT) text += " " + tr_fill("Showing the newest %1.", {std::to_string(ROW_LIMIT)});
    return text;
}

} // namespace larkspan::ui
