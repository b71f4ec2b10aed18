// The tree: nodes, their handlers, names and the live child lists behind the handles' collections.
#include "platform/qt/node.hpp"

#include "platform/qt/application.hpp"
#include "platform/qt/elements.hpp"
#include "platform/qt/realize.hpp"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace larkspan::platform::detail {

// The type is looked up first because it decides whether this kind has a state of its own. A kind
// without make_state, such as Border, keeps a null state, so state_of must not be called on it.
Node::Node(Kind k) : kind(k), type(&type_of(k)) {
    if (type->make_state) state = type->make_state();
}

Node::~Node() {
    // Widgets go later: the event that dropped the element may still be running in one of them.
    if (!platform_alive()) return;
    // deleteLater only deletes once control is back in the event loop, so the widget is hidden
    // first to make the element disappear at once.
    if (QWidget* w = layout_widget()) {
        w->hide();
        w->deleteLater();
    }
    // Both are QPointers and turn null when Qt has already destroyed the object, so nothing is
    // deleted twice.
    if (menu) menu->deleteLater();
    if (action) action->deleteLater();
}

// One counter serves all nodes, so a token is unique across the whole tree. It has no lock, which
// ties adding handlers to one thread.
static std::int64_t next_token = 1;

std::int64_t add_handler(Node& node, Event event, std::function<void(const Object&, void*)> call) {
    const std::int64_t token = next_token++;
    node.handlers.push_back(Handler{event, token, std::move(call)});
    return token;
}

bool has_handlers(const Node& node, Event event) {
    return std::any_of(node.handlers.begin(), node.handlers.end(),
                       [&](const Handler& h) { return h.event == event; });
}

// The args pointer goes untyped to each handler, and add_typed_handler casts it back without a
// check. The caller must therefore pass the args type that handlers of this event expect. The node
// must be owned by a shared_ptr, or shared_from_this throws.
void raise(Node& node, Event event, void* args) {
    if (!has_handlers(node, event)) return;
    NodePtr keep = node.shared_from_this(); // a handler may drop the last other reference
    // The calls are copied before the first one runs, as a handler may add or remove handlers and
    // so invalidate an iteration over node.handlers. A handler added meanwhile first runs at the
    // next raise.
    std::vector<std::function<void(const Object&, void*)>> calls;
    for (const Handler& h : node.handlers)
        if (h.event == event) calls.push_back(h.call);
    const Object sender(keep);
    for (auto& call : calls)
        call(sender, args);
}

// The link upwards is weak: parents own their children, and a strong link back would keep both
// alive forever.
void set_parent(Node& child, Node* parent) {
    if (parent)
        child.parent = parent->weak_from_this();
    else
        child.parent.reset();
}

// Looks only in the node's own scope, not in those of its ancestors. Names are held weakly, so the
// name of a dropped element gives null.
NodePtr find_name(const Node& node, std::string_view name) {
    if (!node.scope) return nullptr;
    auto found = node.scope->names.find(name);
    if (found == node.scope->names.end()) return nullptr;
    return found->second.lock();
}

std::string content_text(const Node* content) {
    if (!content) return {};
    if (content->kind == Kind::PropertyValue) return content->text;
    if (content->kind == Kind::TextBlock) return content->text;
    return {};
}

std::string item_text(const Node& item) {
    if (item.kind == Kind::PropertyValue) return item.text;
    if (item.kind == Kind::ComboBoxItem) return content_text(item.content.get());
    return {};
}

// Every slot other than Accelerators maps to children, so the result is never null.
static std::vector<NodePtr>* slot_list(Node& owner, Slot slot) {
    if (slot == Slot::Accelerators) return &owner.accelerators;
    return &owner.children;
}

// Gives null unless the slot is Children and the type's on-demand rows are active for this owner
// at this moment. Callers then fall back to the real list.
static const VirtualRows* virtual_rows(const Node& owner, Slot slot) {
    const VirtualRows* rows = owner.type->virtual_rows;
    return slot == Slot::Children && rows && rows->active(owner) ? rows : nullptr;
}

// Items changed through the collection end a list's rows made on demand.
static void end_virtual_rows(Node& owner, Slot slot) {
    if (auto* rows = virtual_rows(owner, slot)) rows->end(owner);
}

std::uint32_t collection_size(const NodePtr& owner, Slot slot) {
    if (!owner) return 0;
    if (auto* rows = virtual_rows(*owner, slot)) return rows->size(*owner);
    return static_cast<std::uint32_t>(slot_list(*owner, slot)->size());
}

NodePtr collection_get(const NodePtr& owner, Slot slot, std::uint32_t index) {
    if (!owner) return nullptr;
    if (auto* rows = virtual_rows(*owner, slot)) return rows->get(*owner, index);
    auto* list = slot_list(*owner, slot);
    if (index >= list->size()) return nullptr;
    return (*list)[index];
}

// Keeps an item from hanging in two places of the tree. It is unrealized while its parent still
// holds it, and the parent's widgets are updated only after the list has lost it.
static void detach_from_parent(const NodePtr& item) {
    NodePtr parent = item->parent.lock();
    if (!parent) return;
    for (auto* list : {&parent->children, &parent->accelerators}) {
        auto found = std::find(list->begin(), list->end(), item);
        if (found != list->end()) {
            unrealize(*item);
            list->erase(found);
            children_changed(*parent);
            break;
        }
    }
    if (parent->content == item) {
        unrealize(*item);
        parent->content.reset();
    }
    item->parent.reset();
}

// Keeps a list's selection on an item after a change of its items (TabView, ListView).
static void select_after_change(Node& owner, const NodePtr& previously_selected, std::int32_t removed_at) {
    if (!owner.type->selected_index) return;
    std::int32_t& selected_index = *owner.type->selected_index(owner);
    const auto size = static_cast<std::int32_t>(owner.children.size());
    std::int32_t index = -1;
    // The item is searched for by identity, since its index may have moved: with B selected in [A,
    // B], inserting X at 0 finds B at 2 - 1 + 1, that is at 2 instead of 1.
    if (previously_selected) {
        auto found = std::find(owner.children.begin(), owner.children.end(), previously_selected);
        if (found != owner.children.end()) index = static_cast<std::int32_t>(found - owner.children.begin());
    }
    // Removing the last of three tabs while it is selected gives min(2, 1) = 1. An insert into an
    // empty list passes -1 and selects 0, and an emptied list stays at -1.
    if (index < 0 && owner.type->select_neighbour && size > 0) {
        // The selected tab went (or there was none): its neighbour takes over.
        index = removed_at < 0 ? 0 : std::min(removed_at, size - 1);
    }
    // A removed selected item whose neighbour moves into its index is a change as well.
    const NodePtr now_selected = index >= 0 ? owner.children[static_cast<std::size_t>(index)] : nullptr;
    const bool changed = index != selected_index || now_selected != previously_selected;
    // Stored before the hook, the sync and the event, so that all of them read the new index.
    selected_index = index;
    if (owner.type->after_reselect) owner.type->after_reselect(owner);
    sync(owner);
    if (changed) {
        SelectionChangedEventArgs args;
        raise(owner, Event::SelectionChanged, &args);
    }
}

// Must be called before the list changes, while the stored index still matches it.
static NodePtr selected_child(Node& owner) {
    if (!owner.type->selected_index) return nullptr;
    const std::int32_t index = *owner.type->selected_index(owner);
    if (index < 0 || index >= static_cast<std::int32_t>(owner.children.size())) return nullptr;
    return owner.children[static_cast<std::size_t>(index)];
}

// The item leaves its old place first, so within one list the index counts without it: moving A to
// 2 in [A, B, C] gives [B, C, A]. An index past the end appends.
void collection_insert(const NodePtr& owner, Slot slot, std::uint32_t index, const NodePtr& item) {
    if (!owner || !item || item == owner) return;
    detach_from_parent(item);
    end_virtual_rows(*owner, slot);
    auto* list = slot_list(*owner, slot);
    index = std::min<std::uint32_t>(index, static_cast<std::uint32_t>(list->size()));
    NodePtr selected = selected_child(*owner);
    list->insert(list->begin() + index, item);
    set_parent(*item, owner.get());
    children_changed(*owner);
    if (slot == Slot::Accelerators) sync(*owner); // a shown element's keys act at once
    if (slot == Slot::Children) select_after_change(*owner, selected, -1);
}

void collection_remove(const NodePtr& owner, Slot slot, std::uint32_t index) {
    if (!owner) return;
    end_virtual_rows(*owner, slot);
    auto* list = slot_list(*owner, slot);
    if (index >= list->size()) return;
    NodePtr selected = selected_child(*owner);
    // This copy keeps the item alive past the erase, which may drop the last other reference
    // before its parent link is reset.
    NodePtr item = (*list)[index];
    unrealize(*item);
    list->erase(list->begin() + index);
    item->parent.reset();
    children_changed(*owner);
    if (slot == Slot::Children) select_after_change(*owner, selected, static_cast<std::int32_t>(index));
}

void collection_clear(const NodePtr& owner, Slot slot) {
    if (!owner) return;
    end_virtual_rows(*owner, slot);
    auto* list = slot_list(*owner, slot);
    if (list->empty()) return;
    NodePtr selected = selected_child(*owner);
    // Handles may keep these items alive after the clear, so each one loses its widgets and parent
    // link here.
    for (auto& item : *list) {
        unrealize(*item);
        item->parent.reset();
    }
    list->clear();
    children_changed(*owner);
    if (slot == Slot::Children) select_after_change(*owner, selected, -1);
}

// For a real list, index is written only when the item is found.
bool collection_index_of(const NodePtr& owner, Slot slot, const NodePtr& item, std::uint32_t& index) {
    if (!owner || !item) return false;
    if (auto* rows = virtual_rows(*owner, slot)) return rows->index_of(*owner, item, index);
    auto* list = slot_list(*owner, slot);
    auto found = std::find(list->begin(), list->end(), item);
    if (found == list->end()) return false;
    index = static_cast<std::uint32_t>(found - list->begin());
    return true;
}

void set_slot(Node& owner, NodePtr& slot, const NodePtr& value) {
    if (slot == value) return;
    if (slot) {
        unrealize(*slot);
        slot->parent.reset();
    }
    // Detaching comes before the assignment. If the value were already in this owner's content,
    // detach_from_parent would find it there and empty the slot again.
    if (value) detach_from_parent(value);
    slot = value;
    if (value) set_parent(*value, &owner);
    children_changed(owner);
}

} // namespace larkspan::platform::detail
