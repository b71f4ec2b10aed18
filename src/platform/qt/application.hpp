#pragma once
// The toolkit's lifetime, as the layer's own code needs it.

namespace larkspan::platform::detail {

// False before start-up and after shutdown: widgets are then left alone.
bool platform_alive();

} // namespace larkspan::platform::detail
