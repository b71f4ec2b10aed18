#pragma once
// libcurl loaded ahead of the first send, off the UI thread. A header of its own so that the
// windows that call it see neither libcurl's nor OpenSSL's headers.
#include <chrono>

namespace larkspan {

// Starts curl_library() on a thread of its own once `delay` has passed, once per process, and
// returns at once: the user's first edit toward a send calls it, so that the send finds libcurl
// loaded and set up (8 ms less on a first send) while a window nobody uses never maps it. The first
// call decides when; later ones change nothing. A send that comes first, or during the load, waits
// for the same one-time set-up; a failure is the first send's to tell, as before.
void load_curl_library_soon(std::chrono::milliseconds delay = std::chrono::milliseconds(0));

// Drops a load still waiting for its delay, waits for one under way (no longer than the load
// takes) and lets none start after: before the process leaves, since exit handlers (OpenSSL's
// among them) must not run while libcurl and OpenSSL set themselves up.
void finish_curl_library_loading();

} // namespace larkspan
