#pragma once
// A response body that the transport streamed to a temporary file in the data folder. The card
// that shows it owns it; the file goes with its last holder: when the tab closes, when the tab's
// next outcome replaces it, at a normal exit, or (after a crash) at the next start.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "http/transport.hpp"

namespace larkspan::ui {

class SpooledBody {
  public:
    explicit SpooledBody(BodyFile file) : file_(std::move(file)) {}
    SpooledBody(const SpooledBody&) = delete;
    SpooledBody& operator=(const SpooledBody&) = delete;
    ~SpooledBody();
    const std::filesystem::path& path() const { return file_.path; }
    std::uint64_t size() const { return file_.size; }

  private:
    BodyFile file_;
};

// Takes over the response's file, if it has one.
[[nodiscard]] std::shared_ptr<const SpooledBody> adopt_spooled_body(const std::optional<BodyFile>& file);

// The folder sends stream large bodies to: the data folder, made when missing. Empty when it
// cannot be used (the body then stays in memory, under the limit, as it would without it).
[[nodiscard]] std::filesystem::path spool_folder();

// At start: the files that runs which ended without cleaning up left in the data folder.
void remove_stale_spooled_bodies_at_start();

// At a normal exit, after the window's objects are gone: this run's files that a worker still
// held (a filter or a picture decode cut short by the exit), with any stale ones.
void remove_spooled_bodies_at_exit();

} // namespace larkspan::ui
