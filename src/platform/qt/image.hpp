#pragma once
// Image: a picture decoded from bytes, drawn scaled down to fit its box.
#include "platform/qt/elements.hpp"

#include <QImage>

namespace larkspan::platform::detail {

extern const ElementType IMAGE_TYPE;

struct ImageState : ElementState {
    QImage picture; // null without a source
};

// At shutdown: waits (a bounded while) for decodes still running on workers, making them fail at
// their next read if they take too long: a reader running on while the process ends would touch
// the toolkit's state as it is destroyed. Decodes asked for later fail at once.
void stop_picture_decodes();

} // namespace larkspan::platform::detail
