#include "ui/cookie_view.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "storage/cookie_files.hpp"
#include "ui/environments.hpp"

namespace larkspan::ui {
namespace {

struct KeptJar {
    std::shared_ptr<CookieJar> jar = std::make_shared<CookieJar>();
    std::mutex saving;       // one writer of the file at a time
    std::uint64_t saved = 0; // the jar's change count that the file holds
    bool writable = true;    // false when the file could not be read: it is not written over
};

std::mutex registry_mutex;
// By file, so that a data folder of its own (another LOCALAPPDATA) has jars of its own. Never
// destroyed: detached send workers may save while the process exits.
std::map<std::filesystem::path, std::unique_ptr<KeptJar>>& registry() {
    static auto* jars = new std::map<std::filesystem::path, std::unique_ptr<KeptJar>>;
    return *jars;
}

void complain(const std::string& text) {
    const std::string line = text + "\n";
    (void)std::fwrite(line.data(), 1, line.size(), stderr);
}

KeptJar& kept(const std::optional<std::string>& environment) {
    std::lock_guard hold(registry_mutex);
    auto& slot = registry()[cookie_file_path(environment)];
    if (!slot) {
        slot = std::make_unique<KeptJar>();
        if (auto text = read_cookie_file(environment); !text) {
            slot->writable = false;
            complain("failed to read cookies: " + text.error());
        } else if (*text) {
            (void)slot->jar->load_file_text(**text);
        }
        slot->saved = slot->jar->changes();
    }
    return *slot;
}

} // namespace

std::shared_ptr<CookieJar> cookie_jar_for(const std::optional<std::string>& environment) {
    return kept(environment).jar;
}

std::shared_ptr<CookieJar> active_cookie_jar() {
    return cookie_jar_for(known_environments().active);
}

void save_cookie_jar(const std::optional<std::string>& environment) {
    KeptJar& entry = kept(environment);
    std::lock_guard hold(entry.saving);
    const std::uint64_t changes = entry.jar->changes();
    if (!entry.writable || changes == entry.saved) return;
    if (auto written = write_cookie_file(environment, entry.jar->file_text()); !written) {
        complain("failed to save cookies: " + written.error());
        return;
    }
    entry.saved = changes;
}

} // namespace larkspan::ui
