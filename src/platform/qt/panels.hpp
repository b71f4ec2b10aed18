#pragma once
// Panels: Grid (with its row and column definitions), StackPanel, Border and ScrollViewer.
#include "platform/qt/elements.hpp"
#include "platform/qt/values.hpp"

namespace larkspan::platform::detail {

extern const ElementType PANEL_TYPE, GRID_TYPE, STACK_PANEL_TYPE, BORDER_TYPE, SCROLL_VIEWER_TYPE;
extern const ElementType ROW_DEFINITION_TYPE, COLUMN_DEFINITION_TYPE;

// Grid and StackPanel; the layout reads it.
struct PanelState : ElementState {
    double row_spacing = 0, column_spacing = 0; // Grid
    Orientation orientation = Orientation::Vertical;
    double spacing = 0; // StackPanel
};

// A row or column definition.
struct TrackState : ElementState {
    GridLength length;
    double min = 0, max = std::numeric_limits<double>::infinity();
};

} // namespace larkspan::platform::detail
