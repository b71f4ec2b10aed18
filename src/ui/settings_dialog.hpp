#pragma once
// File > Settings...: the request settings in one dialog. Save checks every field (the first
// fault is shown in the dialog's error line and keeps it open), writes settings.json and puts the
// settings in force for the next send.
#include <string>

#include "platform/failure.hpp"
#include "platform/xaml.hpp"
#include "storage/settings.hpp"

namespace larkspan::ui {

// The settings the dialog's fields describe, or the first field's fault ("Timeout: ...").
// The body limit comes from `base` while its field still shows it; the trusted certificates are
// those of `base` still in the dialog's list.
[[nodiscard]] platform::Result<RequestSettings> settings_from_dialog(const platform::ContentDialog& dialog,
                                                                     const RequestSettings& base);

[[nodiscard]] platform::Result<platform::ContentDialog>
open_settings_dialog(const platform::UIElement& anchor);

} // namespace larkspan::ui
