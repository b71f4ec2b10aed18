#pragma once
// Light or dark after the desktop's own preference: the freedesktop portal's
// org.freedesktop.appearance color-scheme, read over the session bus and followed while the
// program runs.

namespace larkspan::platform {

// Reads the preference now and, on the first call, subscribes to its changes; each answer
// switches every window's palette. Where no portal answers, or it states no preference, the
// palette stays as the desktop's own palette chose it at start. Start-up calls it on desktop
// platforms (not offscreen); tests call it themselves.
void follow_desktop_appearance();

// Whether the dark palette is in use.
[[nodiscard]] bool dark_appearance();

} // namespace larkspan::platform
