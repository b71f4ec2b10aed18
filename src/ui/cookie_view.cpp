#include "ui/cookie_view.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/try.hpp"
#include "storage/cookie_files.hpp"
#include "ui/environments.hpp"

namespace larkspan::ui {
namespace {

struct KeptJar {
    std::shared_ptr<CookieJar> jar = std::make_shared<CookieJar>();
    std::mutex saving;       // one writer of the file at a time; guards the fields below
    std::uint64_t saved = 0; // the jar's change count that the file holds
    bool writable = true;    // false when the file could not be read: it is not written over
    bool gone = false;       // its environment was deleted: a late save must not bring the file back
    // Whose file holds this jar: a rename changes it, so a send that began under the old name
    // still saves into the right file.
    std::optional<std::string> environment;
};

std::mutex registry_mutex;
// By file, so that a data folder of its own (another LOCALAPPDATA) has jars of its own. Never
// destroyed: detached send workers may save while the process exits. Entries are shared so that a
// worker that found one before a rename still holds it afterwards.
std::map<std::filesystem::path, std::shared_ptr<KeptJar>>& registry() {
    static auto* jars = new std::map<std::filesystem::path, std::shared_ptr<KeptJar>>;
    return *jars;
}

void complain(const std::string& text) {
    const std::string line = text + "\n";
    (void)std::fwrite(line.data(), 1, line.size(), stderr);
}

// The caller holds registry_mutex.
std::shared_ptr<KeptJar>& slot_of(const std::optional<std::string>& environment) {
    auto& slot = registry()[cookie_file_path(environment)];
    if (!slot) {
        slot = std::make_shared<KeptJar>();
        slot->environment = environment;
        if (auto text = read_cookie_file(environment); !text) {
            slot->writable = false;
            complain("failed to read cookies: " + text.error());
        } else if (*text) {
            (void)slot->jar->load_file_text(**text);
        }
        slot->saved = slot->jar->changes();
    }
    return slot;
}

std::shared_ptr<KeptJar> kept(const std::optional<std::string>& environment) {
    std::lock_guard hold(registry_mutex);
    return slot_of(environment);
}

std::string in_quotes(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// One rename, file and jar together. The caller holds registry_mutex.
[[nodiscard]] std::expected<void, std::string> move_jar(const std::string& from, const std::string& to) {
    auto& registered = registry();
    const auto found = registered.find(cookie_file_path(from));
    std::shared_ptr<KeptJar> entry = found == registered.end() ? nullptr : found->second;
    std::unique_lock<std::mutex> writing;
    if (entry) writing = std::unique_lock(entry->saving);
    TRY(move_cookie_file(from, to));
    registered.erase(cookie_file_path(to)); // a jar loaded for the new name belonged to no one
    if (entry) {
        entry->environment = to;
        registered.erase(cookie_file_path(from));
        registered[cookie_file_path(to)] = entry;
    }
    return {};
}

} // namespace

std::shared_ptr<CookieJar> cookie_jar_for(const std::optional<std::string>& environment) {
    return kept(environment)->jar;
}

std::shared_ptr<CookieJar> active_cookie_jar() {
    return cookie_jar_for(known_environments().active);
}

std::expected<void, std::string> store_cookie_jar(const std::optional<std::string>& environment) {
    const auto entry = kept(environment);
    std::lock_guard hold(entry->saving);
    const std::uint64_t changes = entry->jar->changes();
    if (entry->gone || changes == entry->saved) return {};
    if (!entry->writable)
        return std::unexpected(std::string("the cookies file could not be read, so it is not written over"));
    TRY(write_cookie_file(entry->environment, entry->jar->file_text()));
    entry->saved = changes;
    return {};
}

void save_cookie_jar(const std::optional<std::string>& environment) {
    const auto entry = kept(environment);
    {
        std::lock_guard hold(entry->saving);
        if (!entry->writable) return; // said once, when it was read
    }
    if (auto stored = store_cookie_jar(environment); !stored) complain("failed to save cookies: " + stored.error());
}

std::expected<void, std::string> follow_environment_changes(std::vector<EnvironmentRename> renames,
                                                            const std::vector<std::string>& deleted) {
    std::lock_guard hold(registry_mutex);
    for (const std::string& name : deleted) {
        const auto path = cookie_file_path(name);
        if (const auto found = registry().find(path); found != registry().end()) {
            std::lock_guard writing(found->second->saving);
            found->second->gone = true;
            registry().erase(found);
        }
        if (auto removed = remove_cookie_file(name); !removed)
            return std::unexpected("the cookies of the deleted environment " + in_quotes(name) +
                                   " could not be removed: " + removed.error());
    }
    std::erase_if(renames, [](const EnvironmentRename& r) { return r.from == r.to; });
    while (!renames.empty()) {
        // A rename onto a name that another still has to leave waits for it; a ring of them (two
        // names swapped) goes through a name no environment can have, so no jar is written over.
        auto next = std::ranges::find_if(renames, [&](const EnvironmentRename& r) {
            return std::ranges::none_of(renames, [&](const EnvironmentRename& o) { return o.from == r.to; });
        });
        if (next == renames.end()) {
            EnvironmentRename& first = renames.front();
            const std::string aside = std::string("\0moving\0", 8) + first.from;
            if (auto moved = move_jar(first.from, aside); !moved)
                return std::unexpected("the cookies of " + in_quotes(first.from) + " could not follow its new name " +
                                       in_quotes(first.to) + ": " + moved.error());
            first.from = aside;
            continue;
        }
        if (auto moved = move_jar(next->from, next->to); !moved) {
            const std::string from = next->from.starts_with('\0') ? next->from.substr(8) : next->from;
            return std::unexpected("the cookies of " + in_quotes(from) + " could not follow its new name " +
                                   in_quotes(next->to) + ": " + moved.error());
        }
        renames.erase(next);
    }
    return {};
}

} // namespace larkspan::ui
