#pragma once
// The request settings that every send goes by: read from settings.json once and kept in memory,
// replaced when the Settings dialog saves, and turned into the transport's options.
#include "http/transport.hpp"
#include "storage/settings.hpp"

namespace larkspan::ui {

// The settings in force. The file is read at the first call and again only when the data folder
// changed; a damaged file gives the defaults and its error on stderr, once.
[[nodiscard]] const RequestSettings& current_request_settings();

// What the dialog saved: in force from the next send on, without reading the file back.
void use_request_settings(RequestSettings settings);

// The transport's options for the settings (the cancel token is the caller's).
[[nodiscard]] TransportOptions transport_options_for(const RequestSettings& settings);

} // namespace larkspan::ui
