#include "storage/settings.hpp"

#include <array>
#include <optional>
#include <vector>

#include "model/json.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"
#include "storage/data_file.hpp"
#include "storage/file_io.hpp"
#include "storage/record_file.hpp"

namespace larkspan {
namespace {

constexpr std::array<std::string_view, 11> SETTINGS_KEYS = {"timeout_seconds", "follow_redirects",
                                                            "max_redirects",   "http_version",
                                                            "proxy_url",       "no_proxy",
                                                            "ca_file",         "client_certificate_file",
                                                            "client_key_file", "trusted_certificates",
                                                            "body_size_limit"};
constexpr std::array<std::string_view, 3> CERTIFICATE_KEYS = {"host", "sha256", "public_key"};

// "http://user:password@proxy:3128": the user information of a proxy address is a secret.
bool has_credentials(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return url.find('@') != std::string_view::npos;
    const auto authority = url.substr(scheme + 3);
    return authority.substr(0, authority.find_first_of("/?#")).find('@') != std::string_view::npos;
}

void write_key(std::string& out, std::string_view key, bool first = false) {
    if (!first) out += ',';
    storage::new_line(out, 1);
    out += '"';
    out += key;
    out += "\": ";
}

[[nodiscard]] JsonResult<void> read_optional_u64(JsonReader& r, std::optional<std::uint64_t>& out) {
    if (r.peek() == 'n') {
        TRY(r.read_literal());
        out.reset();
        return {};
    }
    std::uint64_t value = 0;
    TRY(read_json_u64(r, value));
    out = value;
    return {};
}

[[nodiscard]] JsonResult<void> read_http_version(JsonReader& r, HttpVersionSetting& out) {
    std::string name;
    TRY(read_json_text(r, name));
    if (name == "1.1")
        out = HttpVersionSetting::Http1_1;
    else if (name == "2")
        out = HttpVersionSetting::Http2;
    else
        return r.fail("unknown variant `" + name + "`, expected one of `1.1`, `2`", r.offset() - 1);
    return {};
}

[[nodiscard]] JsonResult<void> read_settings(JsonReader& r, RequestSettings& s) {
    return read_json_object(r, SETTINGS_KEYS, 0, "RequestSettings", [&](int index) -> JsonResult<void> {
        switch (index) {
        case 0:
            return read_json_u64(r, s.timeout_seconds);
        case 1:
            return read_json_bool(r, s.follow_redirects);
        case 2:
            return read_json_u64(r, s.max_redirects);
        case 3:
            return read_http_version(r, s.http_version);
        case 4:
            return read_json_secret(r, s.proxy_url);
        case 5:
            s.no_proxy_hosts.clear();
            return storage::read_json_array(r, [&]() -> JsonResult<void> {
                TRY(read_json_text(r, s.no_proxy_hosts.emplace_back()));
                return {};
            });
        case 6:
            return read_json_text(r, s.ca_file);
        case 7:
            return read_json_text(r, s.client_certificate_file);
        case 8:
            return read_json_text(r, s.client_key_file);
        case 9:
            s.trusted_certificates.clear();
            return storage::read_json_array(r, [&]() -> JsonResult<void> {
                TrustedCertificateSetting& c = s.trusted_certificates.emplace_back();
                return read_json_object(r, CERTIFICATE_KEYS, 2, "TrustedCertificate", [&](int i) {
                    return read_json_text(r, i == 0 ? c.host : i == 1 ? c.sha256 : c.public_key);
                });
            });
        default:
            return read_optional_u64(r, s.body_size_limit);
        }
    });
}

void append_certificate(std::string& out, const TrustedCertificateSetting& c) {
    out += "{\"host\": ";
    append_json_string(out, c.host);
    out += ", \"sha256\": ";
    append_json_string(out, c.sha256);
    if (!c.public_key.empty()) {
        out += ", \"public_key\": ";
        append_json_string(out, c.public_key);
    }
    out += '}';
}

std::string_view without_brackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

// Where the trusted certificates lie in a settings file that reads, so that a change of them can
// keep every other byte.
struct CertificateSpans {
    std::size_t object_open = 0;            // the top object's '{'
    std::size_t last_member_end = 0;        // past the last member's value; 0 when it has none
    std::optional<std::size_t> array_begin; // the list's '[' when the key is there
    std::size_t array_end = 0;              // past its ']'
    struct Entry {
        std::size_t begin = 0, end = 0;
        std::string host;
    };
    std::vector<Entry> entries;
};

[[nodiscard]] JsonResult<void> find_certificate_spans(JsonReader& r, CertificateSpans& spans) {
    (void)r.peek();
    spans.object_open = r.offset();
    TRY(r.enter());
    std::string_view key;
    std::size_t key_end = 0;
    for (bool first = true; TRY(r.next_key(first, key, key_end)); first = false) {
        if (key != "trusted_certificates") {
            TRY(r.skip_value());
            spans.last_member_end = r.offset();
            continue;
        }
        (void)r.peek();
        spans.array_begin = r.offset();
        TRY(r.enter());
        for (bool first_entry = true; TRY(r.next_element(first_entry)); first_entry = false) {
            (void)r.peek();
            CertificateSpans::Entry& entry = spans.entries.emplace_back();
            entry.begin = r.offset();
            TRY(r.enter());
            std::string_view name;
            std::size_t name_end = 0;
            for (bool first_key = true; TRY(r.next_key(first_key, name, name_end)); first_key = false) {
                if (name == "host" && r.peek() == '"')
                    TRY(r.read_string(entry.host));
                else
                    TRY(r.skip_value());
            }
            entry.end = r.closed_at() + 1;
        }
        spans.array_end = r.closed_at() + 1;
        spans.last_member_end = spans.array_end;
    }
    return {};
}

// The file with the host's entries dropped and `added` put last in the list.
[[nodiscard]] std::expected<std::string, std::string>
changed_certificates(const std::optional<std::string>& text, std::string_view host,
                     const std::optional<TrustedCertificateSetting>& added) {
    if (!text || trim_white_space(*text).empty()) {
        RequestSettings fresh;
        if (added) fresh.trusted_certificates.push_back(*added);
        return settings_to_json(fresh);
    }
    // Only a file that reads in full is changed: a damaged one stays for the user to look at.
    TRY(storage::read_record_file(settings_path(), text, [](JsonReader& r) {
        RequestSettings ignored;
        return read_settings(r, ignored);
    }));
    JsonReader r(*text);
    CertificateSpans spans;
    if (!find_certificate_spans(r, spans))
        return std::unexpected(storage::display_path(settings_path()) + " could not be read again");
    std::string list = "[";
    bool any = false;
    auto next = [&] {
        if (any) list += ',';
        storage::new_line(list, 2);
        any = true;
    };
    for (const auto& entry : spans.entries) {
        if (same_trusted_host(entry.host, host)) continue;
        next();
        list.append(*text, entry.begin, entry.end - entry.begin); // as it is, unknown keys and all
    }
    if (added) {
        next();
        append_certificate(list, *added);
    }
    if (any) storage::new_line(list, 1);
    list += ']';
    std::string out;
    if (spans.array_begin) {
        out = text->substr(0, *spans.array_begin) + list + text->substr(spans.array_end);
    } else if (spans.last_member_end > 0) {
        out = text->substr(0, spans.last_member_end) + ",";
        storage::new_line(out, 1);
        out += "\"trusted_certificates\": " + list + text->substr(spans.last_member_end);
    } else {
        out = text->substr(0, spans.object_open + 1);
        storage::new_line(out, 1);
        out += "\"trusted_certificates\": " + list;
        storage::new_line(out, 0);
        out += text->substr(spans.object_open + 1);
    }
    return out;
}

[[nodiscard]] std::expected<RequestSettings, std::string>
update_certificates(std::string_view host, const std::optional<TrustedCertificateSetting>& added) {
    std::string written;
    TRY(storage::update_data_file(settings_path(),
                                  [&](const std::optional<std::string>& text)
                                      -> std::expected<std::optional<std::string>, std::string> {
                                      written = TRY(changed_certificates(text, host, added));
                                      return written;
                                  }));
    return settings_from_json(written);
}

} // namespace

bool same_trusted_host(std::string_view a, std::string_view b) {
    return equals_ignoring_ascii_case(without_brackets(a), without_brackets(b));
}

std::expected<RequestSettings, std::string>
store_trusted_certificate(const TrustedCertificateSetting& certificate) {
    return update_certificates(certificate.host, certificate);
}

std::expected<RequestSettings, std::string> remove_trusted_certificate(std::string_view host) {
    return update_certificates(host, std::nullopt);
}

std::filesystem::path settings_path() {
    return storage::data_file_path("settings.json");
}

std::expected<std::string, std::string> settings_to_json(const RequestSettings& s) {
    std::string out = "{";
    write_key(out, "timeout_seconds", true);
    out += std::to_string(s.timeout_seconds);
    write_key(out, "follow_redirects");
    out += s.follow_redirects ? "true" : "false";
    write_key(out, "max_redirects");
    out += std::to_string(s.max_redirects);
    write_key(out, "http_version");
    out += s.http_version == HttpVersionSetting::Http2 ? "\"2\"" : "\"1.1\"";
    write_key(out, "proxy_url");
    if (has_credentials(s.proxy_url))
        TRY(append_json_secret(out, s.proxy_url));
    else
        append_json_string(out, s.proxy_url);
    write_key(out, "no_proxy");
    out += '[';
    for (std::size_t i = 0; i < s.no_proxy_hosts.size(); ++i) {
        if (i > 0) out += ", ";
        append_json_string(out, s.no_proxy_hosts[i]);
    }
    out += ']';
    write_key(out, "ca_file");
    append_json_string(out, s.ca_file);
    write_key(out, "client_certificate_file");
    append_json_string(out, s.client_certificate_file);
    write_key(out, "client_key_file");
    append_json_string(out, s.client_key_file);
    write_key(out, "trusted_certificates");
    out += '[';
    for (std::size_t i = 0; i < s.trusted_certificates.size(); ++i) {
        if (i > 0) out += ',';
        storage::new_line(out, 2);
        append_certificate(out, s.trusted_certificates[i]);
    }
    if (!s.trusted_certificates.empty()) storage::new_line(out, 1);
    out += ']';
    write_key(out, "body_size_limit");
    out += s.body_size_limit ? std::to_string(*s.body_size_limit) : "null";
    storage::new_line(out, 0);
    out += '}';
    return out;
}

std::expected<RequestSettings, std::string> settings_from_json(std::string_view text) {
    JsonReader r(text);
    RequestSettings settings;
    auto read = read_settings(r, settings);
    if (read) read = r.expect_end();
    if (!read) return std::unexpected(r.error_text(read.error()));
    return settings;
}

std::expected<RequestSettings, std::string> load_settings() {
    const auto text = TRY(storage::read_data_file(settings_path()));
    RequestSettings settings;
    TRY(storage::read_record_file(settings_path(), text,
                                  [&](JsonReader& r) { return read_settings(r, settings); }));
    return settings;
}

std::expected<void, std::string> save_settings(const RequestSettings& settings) {
    return storage::write_data_file(settings_path(), TRY(settings_to_json(settings)));
}

} // namespace larkspan
