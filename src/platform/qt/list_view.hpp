#pragma once
// ListView: a list of element rows of one height, of which only those in view have widgets.
#include "platform/qt/elements.hpp"

namespace larkspan::platform::detail {

extern const ElementType LIST_VIEW_TYPE;

// How many rows of a realized list have widgets shown (0 when it is not realized).
int realized_rows(const Node& list);

} // namespace larkspan::platform::detail
