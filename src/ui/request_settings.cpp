#include "ui/request_settings.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "ui/report.hpp"

namespace larkspan::ui {

namespace {

// Only the UI thread reads or replaces the settings; the worker gets its own TransportOptions.
// The path is kept beside them so that a new data folder (each test has its own) is read afresh.
struct Cached {
    std::filesystem::path path;
    RequestSettings settings;
};

std::optional<Cached>& cache() {
    static std::optional<Cached> cached;
    return cached;
}

} // namespace

const RequestSettings& current_request_settings() {
    auto& cached = cache();
    auto path = settings_path();
    if (cached && cached->path == path) return cached->settings;
    auto loaded = load_settings();
    if (!loaded)
        report_failure("settings: ",
                       platform::Failure{platform::E_FAIL_CODE, loaded.error() + ", using the defaults"});
    cached = Cached{std::move(path), loaded ? std::move(*loaded) : RequestSettings{}};
    return cached->settings;
}

void use_request_settings(RequestSettings settings) {
    cache() = Cached{settings_path(), std::move(settings)};
}

TransportOptions transport_options_for(const RequestSettings& settings) {
    TransportOptions options;
    // No limit at all is not offered: a send that never ends holds a worker and its connection.
    constexpr std::uint64_t max_seconds = std::numeric_limits<std::int64_t>::max() / 1000;
    options.overall_limit = std::chrono::milliseconds(static_cast<std::int64_t>(
        std::clamp<std::uint64_t>(settings.timeout_seconds, 1, max_seconds) * 1000));
    options.follow_redirects = settings.follow_redirects;
    options.max_redirects =
        static_cast<long>(std::min<std::uint64_t>(settings.max_redirects, std::numeric_limits<long>::max()));
    options.http_version =
        settings.http_version == HttpVersionSetting::Http2 ? HttpVersion::Http2 : HttpVersion::Http1_1;
    // An empty proxy keeps the environment's; the hosts listed go direct under either.
    if (!settings.proxy_url.empty()) options.proxy = settings.proxy_url;
    for (const auto& host : settings.no_proxy_hosts) {
        if (host.empty()) continue;
        if (!options.no_proxy.empty()) options.no_proxy += ',';
        options.no_proxy += host;
    }
    options.extra_ca_file = settings.ca_file;
    options.client_certificate = settings.client_certificate_file;
    options.client_key = settings.client_key_file;
    for (const auto& trusted : settings.trusted_certificates)
        if (!trusted.public_key.empty())
            options.trusted_certificates.push_back({trusted.host, trusted.public_key});
    options.body_limit = settings.body_size_limit;
    return options;
}

} // namespace larkspan::ui
