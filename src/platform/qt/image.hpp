#pragma once
// Image: a picture decoded from bytes, drawn scaled down to fit its box.
#include "platform/qt/elements.hpp"

#include <QImage>

namespace larkspan::platform::detail {

extern const ElementType IMAGE_TYPE;

struct ImageState : ElementState {
    QImage picture; // null without a source
};

} // namespace larkspan::platform::detail
