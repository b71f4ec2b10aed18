/*
 * Holds one jar's cookies in memory and converts them to and from the tab-separated lines of a
 * cookie file. A send takes a snapshot, and merge later compares it with what the exchange left
 * and applies the difference; loading a file goes through merge too, with nothing as the starting
 * point. One mutex guards both the list and the change counter, and it is not recursive, so a
 * function that builds on another locking one must not hold it during that call. Expired cookies
 * are filtered out on reading, not purged.
 */
#include "http/cookie_jar.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "model/text.hpp"

namespace larkspan {
namespace {

constexpr std::string_view HTTP_ONLY_PREFIX = "#HttpOnly_";

// Expiry times are seconds since the epoch, so this needs the wall clock, not a steady one.
std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A cookie is the same one when domain, path and name match; domains are names of hosts.
bool same_key(const StoredCookie& a, const StoredCookie& b) {
    // Domains are compared as stored, so ".example.org" and "example.org" are different keys.
    // Value, flags and expiry play no part.
    return a.name == b.name && a.path == b.path && equals_ignoring_ascii_case(a.domain, b.domain);
}

} // namespace

bool cookie_expired(std::int64_t expires, std::int64_t now) {
    // A cookie is gone in the very second it expires: 100 at 100 is expired, while 0 never is.
    return expires != 0 && expires <= now;
}

// The field order is the one parse_netscape_line expects. No newline is added; file_text does
// that.
std::string netscape_line(const StoredCookie& c) {
    std::string line;
    if (c.http_only) line += HTTP_ONLY_PREFIX;
    line += c.domain;
    line += c.include_subdomains ? "\tTRUE\t" : "\tFALSE\t";
    line += c.path;
    line += c.secure ? "\tTRUE\t" : "\tFALSE\t";
    line += std::to_string(c.expires);
    line += '\t';
    line += c.name;
    line += '\t';
    line += c.value;
    return line;
}

std::optional<StoredCookie> parse_netscape_line(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    StoredCookie c;
    // This must come before the comment test, because the prefix itself starts with '#'.
    if (line.starts_with(HTTP_ONLY_PREFIX)) {
        c.http_only = true;
        line.remove_prefix(HTTP_ONLY_PREFIX.size());
    } else if (line.empty() || line.front() == '#') {
        return std::nullopt;
    }
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        // Empty fields are kept, so two tabs in a row do not shift the positions read below.
        fields.push_back(line.substr(start, tab == std::string_view::npos ? line.npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    // A name with no value may have lost its last tab to an editor.
    if (fields.size() == 6) fields.emplace_back();
    if (fields.size() != 7 || fields[0].empty() || fields[5].empty()) return std::nullopt;
    const auto flag = [](std::string_view f) { return equals_ignoring_ascii_case(f, "TRUE"); };
    c.domain = std::string(fields[0]);
    c.include_subdomains = flag(fields[1]);
    c.path = fields[2].empty() ? std::string("/") : std::string(fields[2]);
    c.secure = flag(fields[3]);
    const auto [end, error] =
        std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), c.expires);
    // The number must fill the whole field: "12x", an empty field, a negative number and one too
    // large for 64 bits all reject the line.
    if (error != std::errc{} || end != fields[4].data() + fields[4].size() || c.expires < 0)
        return std::nullopt;
    c.name = std::string(fields[5]);
    c.value = std::string(fields[6]);
    return c;
}

// Returns copies, so the caller works on them without the lock. Expired cookies stay in the list
// and the counter does not move because of them.
std::vector<StoredCookie> CookieJar::cookies() const {
    const std::int64_t now = now_seconds();
    std::lock_guard hold(mutex_);
    std::vector<StoredCookie> out;
    for (const auto& c : cookies_)
        if (!cookie_expired(c.expires, now)) out.push_back(c);
    return out;
}

// A send passes this copy back to merge as `before`, so it must keep it unchanged.
std::vector<StoredCookie> CookieJar::snapshot() const {
    return cookies();
}

// Only domain, path and name of the argument matter; a copy with an outdated value still removes
// the cookie.
bool CookieJar::remove(const StoredCookie& cookie) {
    std::lock_guard hold(mutex_);
    const auto removed = std::erase_if(cookies_, [&](const StoredCookie& c) { return same_key(c, cookie); });
    if (removed > 0) ++changes_;
    return removed > 0;
}

void CookieJar::clear() {
    std::lock_guard hold(mutex_);
    if (cookies_.empty()) return;
    cookies_.clear();
    ++changes_;
}

std::uint64_t CookieJar::changes() const {
    std::lock_guard hold(mutex_);
    return changes_;
}

std::string CookieJar::file_text() const {
    std::string text = "# Netscape HTTP Cookie File\n";
    // cookies() takes the lock itself, so this function must not hold it.
    for (const auto& c : cookies()) {
        text += netscape_line(c);
        text += '\n';
    }
    return text;
}

std::size_t CookieJar::load_file_text(std::string_view text) {
    std::vector<StoredCookie> read;
    const std::int64_t now = now_seconds();
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline takes the rest of the text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (auto c = parse_netscape_line(line); c && !cookie_expired(c->expires, now))
            read.push_back(*std::move(c));
    }
    // With an empty `before` nothing is removed for being absent; a cookie with the same key is
    // replaced, and within the file the later line wins. The count returned includes cookies the
    // jar already held.
    merge({}, read);
    return read.size();
}

// Two sends both start from a=1. The first returns with b added, the second with c. The second
// merge leaves b alone, since b is in neither of its lists, and the jar ends with a, b and c.
void CookieJar::merge(const std::vector<StoredCookie>& before, const std::vector<StoredCookie>& after) {
    const std::int64_t now = now_seconds();
    std::lock_guard hold(mutex_);
    bool changed = false;
    // Gone from the exchange's store: the response expired it (libcurl drops expired ones).
    for (const auto& old : before) {
        const bool kept = std::ranges::any_of(after, [&](const StoredCookie& c) {
            return same_key(c, old) && !cookie_expired(c.expires, now);
        });
        if (!kept)
            changed |= std::erase_if(cookies_, [&](const StoredCookie& c) { return same_key(c, old); }) > 0;
    }
    for (const auto& c : after) {
        if (cookie_expired(c.expires, now)) {
            changed |= std::erase_if(cookies_, [&](const StoredCookie& k) { return same_key(k, c); }) > 0;
            continue;
        }
        // Compares every field. If another send has meanwhile changed a from 1 to 2, this send's
        // unchanged a=1 must not overwrite it.
        if (std::ranges::find(before, c) != before.end()) continue; // untouched by this exchange
        // A known key is replaced in place, which keeps the order in which cookies were first
        // stored.
        const auto it = std::ranges::find_if(cookies_, [&](const StoredCookie& k) { return same_key(k, c); });
        if (it == cookies_.end()) {
            cookies_.push_back(c);
            changed = true;
        } else if (*it != c) {
            *it = c;
            changed = true;
        }
    }
    // One merge counts as one change however many cookies it touched, and as none when the jar
    // stays the same.
    if (changed) ++changes_;
}

} // namespace larkspan
