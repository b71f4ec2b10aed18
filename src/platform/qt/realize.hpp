#pragma once
// Realization: an element's widgets are made when it is first shown, through its type's create,
// and kept in step with its properties through its type's sync.
#include "platform/qt/node.hpp"

#include <utility>
#include <vector>

namespace larkspan::platform::detail {

enum class ScrollBar : std::uint8_t; // values.hpp

// Creates the node's widget tree under `parent` (or returns the widget it already has; null for
// elements without a widget of their own: items, menus, dialogs, windows).
QWidget* realize(Node& node, QWidget* parent);
// Pushes the node's properties into its realized widget (no-op when not realized).
void sync(Node& node);
// Removes a child's widget from its parent's widget (hidden, deleted later).
void unrealize(Node& node);
// After a change of children: updates the realized container.
void children_changed(Node& node);
// Drops the node's (and its descendants') references to widgets that are going away.
void forget_widgets(Node& node);

// The widgets of a container's children, realizing those that show for the first time.
std::vector<std::pair<QWidget*, std::weak_ptr<Node>>> realized_list(const std::vector<NodePtr>& nodes,
                                                                    QWidget* host);
// The texts of an element and the elements inside it, in order and joined by spaces: what a
// button's content or a tab's header shows (a glyph and a label read as the label).
std::string shown_texts(const Node& node);
void apply_font(QWidget* widget, const Node& node);
// Content inside a button takes no mouse input of its own.
void make_transparent(QWidget* widget);
Qt::ScrollBarPolicy scroll_policy(ScrollBar bar);

} // namespace larkspan::platform::detail
