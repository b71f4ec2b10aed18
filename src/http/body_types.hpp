#pragma once
// The body types by position, as a HistoryEntry stores them in body_type (the label) and as
// build_outgoing_request takes them (the position). The editor's table lists the same five in the
// same order; the curl import and export need them without the UI.
#include <array>
#include <string_view>

#include "http/request.hpp"

namespace larkspan {

inline constexpr std::array<std::string_view, 5> BODY_TYPE_LABELS{"None", "JSON", "Text", "XML",
                                                                  "Form URL-encoded"};
inline constexpr int BODY_NONE = 0;
inline constexpr int BODY_JSON = 1;
inline constexpr int BODY_TEXT = 2;
inline constexpr int BODY_XML = 3;
inline constexpr int BODY_FORM = 4;

// The position of a stored label (exact comparison); 0 ("None") for any other text, as loading an
// entry into the editor does.
[[nodiscard]] constexpr int body_type_position(std::string_view label) {
    for (std::size_t i = 0; i < BODY_TYPE_LABELS.size(); ++i)
        if (BODY_TYPE_LABELS[i] == label) return static_cast<int>(i);
    return BODY_NONE;
}

// The kind a stored label sends: the labels are listed in BodyKind's order.
[[nodiscard]] constexpr BodyKind body_kind_of_label(std::string_view label) {
    return static_cast<BodyKind>(body_type_position(label));
}
static_assert(body_kind_of_label("Form URL-encoded") == BodyKind::FormUrlEncoded);

} // namespace larkspan
