#include "storage/favorites.hpp"

#include <algorithm>
#include <mutex>
#include <unistd.h>

#include "model/json.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"
#include "storage/data_file.hpp"
#include "storage/data_folder.hpp"
#include "storage/file_io.hpp"
#include "storage/file_store.hpp"

namespace larkspan {
namespace {

// Guards each read-modify-write of the favorites file within the process; the lock file guards it
// between processes.
std::mutex favorites_lock;

// The favorites file as this process last read or wrote it. A change that finds the same bytes on
// disk rewrites only the text around the favorites it keeps: reading and writing every favorite
// again cost ~80 ms at 10,000 favorites, comparing the bytes ~1 ms. After a write the file is known
// as the pieces it was written from (runs of the text read before, and the new elements), until the
// next change reads the file and finds them in it. Guarded by favorites_lock.
// One favorite of the file after a change.
struct Kept {
    static constexpr std::size_t FRESH = std::string::npos;
    std::size_t span = FRESH; // kept as it is: its index in the known spans
    std::string text;         // or written afresh
    std::string name;
};

struct KnownFile {
    std::filesystem::path path;
    std::string text;
    std::vector<FavoriteSpan> spans;              // in the file: `text`, or the pieces once written
    std::vector<std::string_view> written_pieces; // into `text` and the texts of `written_elements`
    std::vector<Kept> written_elements;

    [[nodiscard]] bool holds(const std::filesystem::path& file, std::string_view disk) const {
        if (file != path) return false;
        if (written_pieces.empty()) return disk == text;
        for (const std::string_view piece : written_pieces) {
            if (disk.substr(0, piece.size()) != piece) return false;
            disk.remove_prefix(piece.size());
        }
        return disk.empty();
    }
};
KnownFile known;

// The name the file's temporary companion had before temporary names were unique; one may be
// left from an older version's interrupted write.
std::filesystem::path fixed_temporary_path(const std::filesystem::path& path) {
    auto temporary = path;
    temporary.replace_extension("json.tmp");
    return temporary;
}

// The reading rules of the file, with where each favorite lies when `spans` is given.
[[nodiscard]] std::expected<std::vector<Favorite>, std::string>
parse_favorites(const std::filesystem::path& path, std::string_view text, std::vector<FavoriteSpan>* spans) {
    if (spans) spans->clear();
    if (!is_valid_utf8(text)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
    if (trim_white_space(text).empty()) return std::vector<Favorite>{};
    auto favorites = spans ? favorites_from_json(text, *spans) : favorites_from_json(text);
    if (!favorites) return std::unexpected(storage::display_path(path) + " is damaged: " + favorites.error());
    return std::move(*favorites);
}

[[nodiscard]] std::expected<std::string, std::string> read_text(const std::filesystem::path& path) {
    if (!TRY(ready_data_folder(path.parent_path(), false))) return std::string();
    auto read = TRY(storage::read_whole_file(path));
    return read ? std::move(*read) : std::string();
}

// One favorite as an element of the indented array, without the array around it.
[[nodiscard]] std::expected<std::string, std::string> element_text(const Favorite& favorite) {
    std::string text = TRY(favorites_to_json({favorite}));
    // "[\n  " + element + "\n]"
    return text.substr(4, text.size() - 6);
}

// The favorite that a span of the known text holds.
[[nodiscard]] std::expected<Favorite, std::string> favorite_at(const FavoriteSpan& span) {
    auto one = favorites_from_json("[" + known.text.substr(span.begin, span.end - span.begin) + "]");
    if (!one || one->size() != 1) return std::unexpected(std::string("a favorite did not read again"));
    return std::move(one->front());
}

// The file made of the kept favorites, in the form favorites_to_json gives, as pieces that point
// into the known text and the new elements: consecutive favorites kept from the known text are one
// piece. Copying 8 MB into a fresh string costs more on first touch of its pages than the kernel's
// copy of the same bytes into the file.
struct Assembly {
    std::vector<std::string_view> pieces;
    std::vector<FavoriteSpan> spans; // in the new text
};

[[nodiscard]] Assembly assemble(std::vector<Kept>& elements) {
    Assembly made;
    made.spans.reserve(elements.size());
    std::size_t size = 0;
    constexpr std::size_t NO_RUN = std::string::npos;
    std::size_t run_end = NO_RUN; // where the last piece ends in the known text, when it is a run of it
    auto add = [&](std::string_view piece) {
        made.pieces.push_back(piece);
        size += piece.size();
    };
    const std::string_view old = known.text;
    add("[");
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::string_view separator = i == 0 ? "\n  " : ",\n  ";
        const FavoriteSpan* span = elements[i].span == Kept::FRESH ? nullptr : &known.spans[elements[i].span];
        std::size_t begin = 0;
        if (span && run_end != NO_RUN && old.substr(run_end, span->begin - run_end) == separator) {
            begin = size + separator.size();
            const auto& run = made.pieces.back();
            made.pieces.back() = old.substr(static_cast<std::size_t>(run.data() - old.data()),
                                            span->end - static_cast<std::size_t>(run.data() - old.data()));
            size += span->end - run_end;
        } else {
            add(separator);
            begin = size;
            add(span ? old.substr(span->begin, span->end - span->begin) : std::string_view(elements[i].text));
        }
        run_end = span ? span->end : NO_RUN;
        made.spans.push_back({begin, size, std::move(elements[i].name), true});
    }
    add(elements.empty() ? "]" : "\n]");
    return made;
}

// Reads the file under the lock between processes, makes the known file match it, lets `change`
// say which favorites stay and which come new, and replaces the file.
template <class Change> [[nodiscard]] std::expected<void, std::string> update_favorites(Change change) {
    std::lock_guard hold(favorites_lock);
    const auto path = favorites_path();
    auto lock = storage::lock_data_file(path);
    if (!lock) {
        // The read's failure is the one to tell, as when the file is read before anything is made.
        TRY(read_favorites(path));
        return std::unexpected(std::move(lock).error());
    }
    std::string text = TRY(read_text(path));
    if (known.holds(path, text)) {
        known.text = std::move(text);
        known.written_pieces.clear();
        known.written_elements.clear();
    } else {
        // A file that does not read is never written over: the user may still repair it.
        std::vector<FavoriteSpan> spans;
        TRY(parse_favorites(path, text, &spans));
        known = {path, std::move(text), std::move(spans), {}, {}};
    }

    std::vector<Kept> elements = TRY(change());
    for (auto& e : elements) {
        // Secrets that were in clear are protected now, as a full rewrite would do.
        if (e.span != Kept::FRESH && !known.spans[e.span].secrets_sealed) {
            e.text = TRY(element_text(TRY(favorite_at(known.spans[e.span]))));
            e.span = Kept::FRESH;
        }
    }
    Assembly made = assemble(elements);
    TRY(storage::replace_file(path, made.pieces));
    // Gone once the new content is in place; one that stays does no harm to reading.
    (void)::unlink(fixed_temporary_path(path).c_str());
    known.spans = std::move(made.spans);
    known.written_pieces = std::move(made.pieces);
    known.written_elements = std::move(elements); // moves the buffer, so the pieces still point into it
    return {};
}

} // namespace

std::filesystem::path favorites_path() {
    return data_dir() / "favorites.json";
}

std::expected<std::vector<Favorite>, std::string> read_favorites(const std::filesystem::path& path) {
    const std::string text = TRY(read_text(path));
    return parse_favorites(path, text, nullptr);
}

std::expected<void, std::string> write_favorites(const std::filesystem::path& path,
                                                 const std::vector<Favorite>& favorites) {
    TRY(ready_data_folder(path.parent_path(), true));
    const std::string text = TRY(favorites_to_json(favorites));
    TRY(storage::replace_file(path, text));
    (void)::unlink(fixed_temporary_path(path).c_str()); // as after a change
    return {};
}

std::expected<std::vector<Favorite>, std::string> load_favorites() {
    std::lock_guard hold(favorites_lock);
    const auto path = favorites_path();
    std::string text = TRY(read_text(path));
    // What the history window loads is what the next change finds on disk, most of the time.
    std::vector<FavoriteSpan> spans;
    auto favorites = TRY(parse_favorites(path, text, &spans));
    known = {path, std::move(text), std::move(spans), {}, {}};
    return favorites;
}

std::expected<void, std::string> add_favorite(const Favorite& favorite) {
    return update_favorites([&favorite]() -> std::expected<std::vector<Kept>, std::string> {
        std::vector<Kept> elements;
        elements.reserve(known.spans.size() + 1);
        elements.push_back({Kept::FRESH, TRY(element_text(favorite)), favorite.name});
        for (std::size_t i = 0; i < known.spans.size(); ++i)
            if (known.spans[i].name != favorite.name) elements.push_back({i, {}, known.spans[i].name});
        return elements;
    });
}

std::expected<void, std::string> delete_favorite(const Favorite& favorite) {
    return update_favorites([&favorite]() -> std::expected<std::vector<Kept>, std::string> {
        std::vector<Kept> elements;
        elements.reserve(known.spans.size());
        for (std::size_t i = 0; i < known.spans.size(); ++i) {
            const FavoriteSpan& span = known.spans[i];
            // Only a favorite of the same name can be equal in all fields; only those are read.
            if (span.name == favorite.name && TRY(favorite_at(span)) == favorite) continue;
            elements.push_back({i, {}, span.name});
        }
        return elements;
    });
}

} // namespace larkspan
