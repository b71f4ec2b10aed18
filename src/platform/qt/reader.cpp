// The markup reader: the grammar of the markup (elements, attributes, property elements, markup
// extensions, resources and styles) over XML through our tokenizer. What each element is, which
// properties it has and how their values parse comes from the element list. Anything it does not
// know is a failure with a position.
#include "platform/qt/elements.hpp"
#include "platform/qt/framework.hpp"
#include "platform/qt/values.hpp"
#include "platform/qt/xml.hpp"

#include <algorithm>
#include <variant>

namespace larkspan::platform {

using detail::ContentKind;
using detail::Error;
using detail::Kind;
using detail::Node;
using detail::NodePtr;
using detail::state_of;
using detail::StyleState;

namespace {

// Both names are compared as whole strings with what the tokenizer reports: elements must be in
// one of the two, the language one also carries x:Name and x:Key, and an attribute counts as a
// property only when its namespace is empty.
constexpr std::string_view PRESENTATION_NS = "http://schemas.microsoft.com/winfx/2006/xaml/presentation";
constexpr std::string_view LANGUAGE_NS = "http://schemas.microsoft.com/winfx/2006/xaml";
// Deeper markup is refused rather than risking the stack of the realizing code.
constexpr int MAX_DEPTH = 200;

// An attribute value after markup extensions: a plain text or a theme resource name.
struct Value {
    // For a {StaticResource} of an x:String this is a copy of the resource's text.
    std::string text;
    bool theme = false;
    // When this is set, text stays empty, and apply_value accepts the value only for the property
    // Style.
    NodePtr style; // a {StaticResource} that names a style
};

// One entry per open tag. A property element gets a frame of its own that shares the node of the
// frame below it, so its children and text land on the owner.
struct Frame {
    NodePtr node;         // the element, or the owner of a property element
    std::string property; // set for a property element ("RowDefinitions")
    // On an element's frame, what its Resources element declared, for find_resource. On the
    // Resources frame itself, the same nodes, for the duplicate key check in attach.
    std::vector<NodePtr> resources;
    std::string text; // character data inside the element
    // Start of the opening tag. Load copies it back into Reader::at when the element ends, so late
    // failures still point at the tag.
    std::int64_t offset = 0;
};

// The state of one Load call. The frames mirror the open tags, outermost first, and every node
// made from a tag gets the same name scope.
struct Reader {
    explicit Reader(std::string_view input) : xml(input) {}
    detail::XmlTokenizer xml;
    // The tokenizer's current token. Load sets it again after each next(), and read_attributes
    // takes its attributes from here.
    const detail::XmlToken* token = nullptr;
    std::vector<Frame> frames;
    std::shared_ptr<detail::NameScope> scope = std::make_shared<detail::NameScope>();
    std::int64_t at = 0; // where the tag being read begins

    std::pair<int, int> position(std::int64_t offset) const {
        return xml.position(static_cast<std::size_t>(offset));
    }
};

std::string_view trim(std::string_view s) {
    return detail::trim_xml_space(s);
}

// The properties that hold elements: slots of the tree rather than values.
constexpr std::string_view ELEMENT_PROPERTIES[] = {"RowDefinitions",
                                                   "ColumnDefinitions",
                                                   "Resources",
                                                   "Icon",
                                                   "KeyboardAccelerators",
                                                   "Content",
                                                   "Header",
                                                   "Items",
                                                   "TabItems",
                                                   "ContextFlyout",
                                                   "Child",
                                                   "Children"};

// Whether the element's type (or a base) has that element-valued property.
bool has_element_property(Kind kind, std::string_view property) {
    // Naming the content property explicitly is allowed only where the content is made of
    // elements. A type whose content is text or setters does not pass by this route, only by its
    // slots below.
    const detail::ElementType& type = detail::type_of(kind);
    if (!type.content_property.empty() && type.content_property == property &&
        (type.content == ContentKind::Children || type.content == ContentKind::Single))
        return true;
    // Climbs from the type to its bases. The stop comes after the slots of Object have been looked
    // at, so they count too; the loop ends only because every base chain reaches Kind::Object.
    for (Kind at = kind;; at = detail::type_of(at).base) {
        for (std::string_view slot : detail::type_of(at).element_slots)
            if (slot == property) return true;
        if (at == Kind::Object) return false;
    }
}

// Which items a container takes as content.
bool accepts_child(Kind owner, Kind child) {
    // Listing a base kind admits everything derived from it, so a new derived element needs no
    // entry of its own.
    for (Kind item : detail::type_of(owner).items)
        if (detail::derives_from(child, item)) return true;
    return false;
}

// Goes by the name of the content property alone; take_text also requires single content before it
// uses the text.
bool takes_text_content(Kind kind) {
    return detail::type_of(kind).content_property == "Content";
}

// ----- the reader ------------------------------------------------------------------------------

Failure failure_at(int line, int column, const std::string& message) {
    return Failure{XAML_PARSE_CODE, message + " [Line: " + std::to_string(line) +
                                        " Position: " + std::to_string(column) + "]"};
}

// Finds a keyed resource through the enclosing Resources, innermost first, then the built-ins.
NodePtr find_resource(const Reader& r, std::string_view key);

// Makes a new style node at each call, with no key and no setters. An unknown key gives null,
// which resolve_value turns into the "Cannot find a resource" message.
NodePtr builtin_style(std::string_view key) {
    auto make = [](Kind target) {
        auto node = std::make_shared<Node>(Kind::Style);
        state_of<StyleState>(*node).target = target;
        return node;
    };
    if (key == "AccentButtonStyle") {
        auto s = make(Kind::Button);
        state_of<StyleState>(*s).accent = true;
        return s;
    }
    // Changes nothing on the element; applying it only checks that the element is a ContentDialog
    // or derives from it.
    if (key == "DefaultContentDialogStyle") return make(Kind::ContentDialog);
    if (key == "SubtitleTextBlockStyle") {
        auto s = make(Kind::TextBlock);
        // Kept as direct fields rather than setters; apply_style copies those above zero.
        state_of<StyleState>(*s).font_size = 20;
        state_of<StyleState>(*s).font_weight = 600;
        return s;
    }
    return nullptr;
}

NodePtr find_resource(const Reader& r, std::string_view key) {
    // Frames hold only resources whose end tag has been read, so a resource must come before its
    // use. An element's own attributes are read before its Resources element, so they see only
    // what the enclosing elements declared. Markup keys are tried before the built-ins and can
    // therefore replace them.
    for (auto frame = r.frames.rbegin(); frame != r.frames.rend(); ++frame)
        for (auto& resource : frame->resources)
            if (resource->key == key) return resource;
    return builtin_style(key);
}

// Resolves a markup extension in an attribute value.
std::variant<Value, std::string> resolve_value(const Reader& r, std::string_view raw) {
    // The variant holds a Value on success and the failure message as a string otherwise.
    Value v;
    // The escape for text that begins with a brace: "{}{0}" gives the plain text "{0}". It has to
    // be tested before the general brace case, which would read it as an extension.
    if (raw.substr(0, 2) == "{}") {
        v.text = std::string(raw.substr(2));
        return v;
    }
    // The empty test comes first because front() and back() need at least one character.
    if (raw.empty() || raw.front() != '{') {
        v.text = std::string(raw);
        return v;
    }
    // A lone "{" ends here too, so the substr below has both braces to remove.
    if (raw.back() != '}')
        return std::string("The markup extension '") + std::string(raw) + "' is not closed.";
    // "{StaticResource Foo}" becomes "StaticResource Foo", then extension "StaticResource" and
    // argument "Foo".
    std::string_view inner = trim(raw.substr(1, raw.size() - 2));
    const auto space = inner.find_first_of(" \t\r\n");
    const std::string_view extension = inner.substr(0, space);
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view() : trim(inner.substr(space));
    // The argument must be one bare word. Named arguments, lists and nested extensions contain one
    // of these characters and are refused, as is an extension without an argument.
    if (argument.empty() || argument.find_first_of(" \t\r\n,={}") != std::string_view::npos)
        return "The markup extension '" + std::string(raw) + "' is not supported.";
    // The name is not looked up here; the theme flag travels with it to the property's set
    // function.
    if (extension == "ThemeResource") {
        v.theme = true;
        v.text = std::string(argument);
        return v;
    }
    if (extension == "StaticResource") {
        NodePtr resource = find_resource(r, argument);
        if (!resource) return "Cannot find a resource with the name '" + std::string(argument) + "'.";
        // attach admits only styles and strings as resources, so anything else here is an
        // x:String. Its text is used as it stands: braces in it are not read as another extension.
        if (resource->kind == Kind::Style)
            v.style = resource;
        else
            v.text = resource->text;
        return v;
    }
    return "The markup extension '" + std::string(extension) + "' is not supported.";
}

Error apply_value(Node& node, std::string_view property, const Value& v);

// Copies the style's values into the node once; the node keeps no link to the style. The first
// failing setter ends the work, with earlier ones already applied, which does no harm in Load
// because it then gives up the whole tree.
Error apply_style(Node& node, const NodePtr& style) {
    const StyleState& data = state_of<StyleState>(*style);
    // A style for a base type also fits the types derived from it.
    if (!detail::derives_from(node.kind, data.target))
        return std::string("The style's target type '") + detail::kind_name(data.target) +
               "' does not match the element '" + detail::kind_name(node.kind) + "'.";
    // False and zero mean "not set by this style", so such fields leave the element's value alone.
    if (data.accent) node.accent = true;
    if (data.font_size > 0) node.font_size = data.font_size;
    if (data.font_weight > 0) node.font_weight = data.font_weight;
    for (const auto& setter : data.setters) {
        Value v;
        // Setter values are stored raw and decoded at each use. These three cases must stay in
        // step with check_style, which has already refused other extensions by the time a markup
        // style can be used.
        if (setter.value.substr(0, 2) == "{}")
            v.text = setter.value.substr(2);
        else if (setter.value.rfind("{ThemeResource ", 0) == 0 && setter.value.back() == '}') {
            // The prefix with its space is 15 characters, and 16 counts the closing brace as well:
            // "{ThemeResource Foo}" has 19, so substr(15, 3) gives "Foo".
            v.theme = true;
            v.text = std::string(trim(std::string_view(setter.value).substr(15, setter.value.size() - 16)));
        } else
            v.text = setter.value;
        if (auto e = apply_value(node, setter.property, v)) return e;
    }
    return std::nullopt;
}

// The single way from a decoded value to a property, used for attributes, setters and text in
// property elements. It and apply_style call each other, but check_style refuses a setter for
// Style, so a style cannot pull in another one.
Error apply_value(Node& node, std::string_view property, const Value& v) {
    if (property == "Style") {
        if (!v.style) return std::string("The Style property takes a {StaticResource} of a style.");
        return apply_style(node, v.style);
    }
    if (v.style) return "A style cannot be set as the property '" + std::string(property) + "'.";
    // The property's own set function parses the text, and its error is passed on unchanged.
    if (const detail::Property* p = detail::find_property(node.kind, property))
        return p->set(node, detail::MarkupValue{v.text, v.theme});
    return "The property '" + std::string(property) + "' was not found in type '" +
           detail::kind_name(node.kind) + "'.";
}

Error register_name(Reader& r, Node& node, std::string_view name) {
    // Only the first character is checked. The cast is needed because isalpha is undefined for
    // negative char values, which bytes outside ASCII can be.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return "The name '" + std::string(name) + "' is not a valid name.";
    // Catches an element that carries both x:Name and Name.
    if (!node.name.empty()) return std::string("The element already has a name.");
    if (r.scope->names.count(name))
        return "The name '" + std::string(name) + "' already exists in this scope.";
    node.name = std::string(name);
    // The scope refers to the node weakly and does not keep it alive. weak_from_this needs a node
    // owned by a shared_ptr, as those Load makes are.
    r.scope->names.emplace(std::string(name), node.weak_from_this());
    return std::nullopt;
}

// The order of the cases matters: x: attributes first, then the two kinds that store their
// attributes in their own state, then Name, and only then the general property path with markup
// extensions.
Error read_attribute(Reader& r, Node& node, const detail::XmlAttribute& attribute) {
    const std::string_view ns = attribute.ns;
    if (ns == LANGUAGE_NS) {
        const std::string name(attribute.name);
        const std::string& value = attribute.value;
        if (name == "Name") return register_name(r, node, value);
        if (name == "Key") {
            // Accepted on any element here, because the place is not known yet. attach refuses a
            // key outside Resources, and Load refuses one on the root.
            node.key = value;
            return std::nullopt;
        }
        return "The attribute 'x:" + name + "' is not supported.";
    }
    const std::string name(attribute.name);
    if (!ns.empty()) return "The attribute '" + name + "' is in an unknown namespace.";
    const std::string& value = attribute.value;
    if (node.kind == Kind::Style) {
        if (name != "TargetType") return "The property '" + name + "' was not found in type 'Style'.";
        const detail::ElementType* target = detail::find_type(value);
        // The target is stored as a kind, so it has to be resolved now; check_style builds its
        // probe from it.
        if (!target || !detail::is_framework_element(target->kind))
            return "The type '" + value + "' of TargetType was not found.";
        state_of<StyleState>(node).target = target->kind;
        return std::nullopt;
    }
    if (node.kind == Kind::Setter) {
        // Stored unparsed, since the Setter does not know the type it is for. check_style tests
        // the pair when the enclosing style ends.
        auto& setter = state_of<detail::SetterState>(node).setter;
        if (name == "Property")
            setter.property = value;
        else if (name == "Value")
            setter.value = value;
        else
            return "The property '" + name + "' was not found in type 'Setter'.";
        return std::nullopt;
    }
    // On a framework element plain Name means the same as x:Name. On other kinds it goes on to the
    // property lookup like any other attribute.
    if (name == "Name" && detail::is_framework_element(node.kind)) return register_name(r, node, value);
    auto resolved = resolve_value(r, value);
    if (auto* message = std::get_if<std::string>(&resolved)) return *message;
    return apply_value(node, name, std::get<Value>(resolved));
}

Error read_attributes(Reader& r, Node& node) {
    const auto& attributes = r.token->attributes;
    // A style comes first, so that the element's own attributes win over its setters.
    std::size_t style = attributes.size();
    // An index equal to the size means there is no Style attribute. With the attributes A, Style,
    // B the index is 1, and they are applied as Style, A, B.
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i].ns.empty() && attributes[i].name == "Style") style = i;
    if (style < attributes.size())
        if (auto e = read_attribute(r, node, attributes[style])) return e;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (i == style) continue;
        if (auto e = read_attribute(r, node, attributes[i])) return e;
    }
    return std::nullopt;
}

// Checks every setter of a finished style against its target type.
Error check_style(Node& style_node, std::int64_t& offset) {
    // Moves the setters out of the child nodes into the style's own list, where apply_style reads
    // them, and drops the nodes. It runs once, at the style's end tag. On entry offset is the
    // style's tag; a failing setter replaces it with its own position.
    auto& data = state_of<StyleState>(style_node);
    for (auto& child : style_node.children)
        data.setters.push_back(state_of<detail::SetterState>(*child).setter);
    style_node.children.clear();
    // A throwaway element of the target type. Applying each setter to it finds unknown properties
    // and bad values at the style itself, even if no element ever uses the style.
    Node probe(data.target);
    for (const auto& setter : data.setters) {
        if (setter.property.empty()) {
            offset = setter.offset;
            return std::string("A setter needs a Property.");
        }
        Value v;
        if (setter.value.rfind("{ThemeResource ", 0) == 0 && setter.value.back() == '}') {
            v.theme = true;
            v.text = std::string(trim(std::string_view(setter.value).substr(15, setter.value.size() - 16)));
        } else if (setter.value.substr(0, 2) == "{}") {
            v.text = setter.value.substr(2);
        } else if (!setter.value.empty() && setter.value.front() == '{') {
            // This covers {StaticResource} too. apply_style would take it for plain text, so it
            // must fail here; literal text with a leading brace needs the "{}" escape.
            offset = setter.offset;
            return "The markup extension in the setter value '" + setter.value + "' is not supported.";
        } else {
            v.text = setter.value;
        }
        // Neither a nested style nor a dotted property name can be set through a setter.
        if (setter.property == "Style" || setter.property.find('.') != std::string::npos) {
            offset = setter.offset;
            return "The setter property '" + setter.property + "' is not supported.";
        }
        if (auto e = apply_value(probe, setter.property, v)) {
            offset = setter.offset;
            return e;
        }
    }
    return std::nullopt;
}

// Adds a finished element to the frame that holds it.
Error attach(Reader& r, Frame& holder, const NodePtr& child) {
    // Load calls this with the child's frame already popped, so holder is the top frame. Under a
    // property element the property's name decides where the child goes; directly under an element
    // the type's content kind does.
    Node& owner = *holder.node;
    const std::string& property = holder.property;
    if (!property.empty()) {
        if (property == "Resources") {
            if (child->key.empty()) return std::string("A resource needs an x:Key.");
            if (child->kind != Kind::Style && child->kind != Kind::PropertyValue)
                return std::string("Only styles and strings can be resources.");
            // Compares with the keys of this Resources element only, so an inner element may reuse
            // an outer key and hide it for its own descendants.
            for (auto& existing : holder.resources)
                if (existing->key == child->key) return "The key '" + child->key + "' is already used.";
            // Resources of the owner serve its descendants: keep them in the owner's frame.
            Frame* owner_frame = &r.frames[r.frames.size() - 2];
            // The holder is on top and a property element always has its owner just below: with
            // frames [Grid, Grid.Resources] the size is 2 and the owner is index 0. The owner's
            // copy outlives the Resources tag, while the holder's copy goes with it.
            owner_frame->resources.push_back(child);
            holder.resources.push_back(child);
            return std::nullopt;
        }
        if (!child->key.empty()) return std::string("x:Key is only allowed on resources.");
        if (property == "RowDefinitions" || property == "ColumnDefinitions") {
            const Kind wanted = property == "RowDefinitions" ? Kind::RowDefinition : Kind::ColumnDefinition;
            if (child->kind != wanted)
                return "The property '" + property + "' takes " + detail::kind_name(wanted) + " elements.";
            (property == "RowDefinitions" ? owner.row_defs : owner.col_defs).push_back(child);
            return std::nullopt;
        }
        if (property == "KeyboardAccelerators") {
            if (child->kind != Kind::KeyboardAccelerator)
                return std::string("KeyboardAccelerators takes KeyboardAccelerator elements.");
            owner.accelerators.push_back(child);
            detail::set_parent(*child, &owner);
            return std::nullopt;
        }
        // Content and Child are two names for one slot, so filling one blocks the other. Names
        // that match nothing leave the pointer null and fail below.
        NodePtr* slot = nullptr;
        if (property == "Icon") slot = &owner.icon;
        if (property == "Header") slot = &owner.header;
        if (property == "ContextFlyout") slot = &owner.context_flyout;
        if (property == "Content" || property == "Child") slot = &owner.content;
        if (property == "Items" || property == "TabItems" || property == "Children") {
            if (!accepts_child(owner.kind, child->kind))
                return std::string("The element '") + detail::kind_name(child->kind) +
                       "' cannot be an item of '" + detail::kind_name(owner.kind) + "'.";
            // The same list that direct children use, so both ways of writing items end up
            // together in document order.
            owner.children.push_back(child);
            detail::set_parent(*child, &owner);
            return std::nullopt;
        }
        // Reached when an element is put inside a plain property written as an element, which
        // takes text only.
        if (!slot) return "The property '" + property + "' cannot hold elements.";
        if (*slot) return "The property '" + property + "' is set more than once.";
        if (property == "Icon" && child->kind != Kind::FontIcon) return std::string("Icon takes a FontIcon.");
        if (property == "ContextFlyout" && child->kind != Kind::MenuFlyout)
            return std::string("ContextFlyout takes a MenuFlyout.");
        // ContextFlyout is exempt because its kind was checked just above. An x:String is allowed,
        // so a slot such as Header can hold plain text.
        if (property != "ContextFlyout" && !detail::is_framework_element(child->kind) &&
            child->kind != Kind::PropertyValue)
            return "The property '" + property + "' cannot hold this element.";
        *slot = child;
        detail::set_parent(*child, &owner);
        return std::nullopt;
    }
    if (!child->key.empty()) return std::string("x:Key is only allowed on resources.");
    const ContentKind content = detail::type_of(owner.kind).content;
    // Setters go through the ordinary child list as well; check_style takes them out again when
    // the style ends.
    if (content == ContentKind::Children || content == ContentKind::Setters) {
        if (!accepts_child(owner.kind, child->kind))
            return std::string("The element '") + detail::kind_name(child->kind) +
                   "' cannot be a child of '" + detail::kind_name(owner.kind) + "'.";
        owner.children.push_back(child);
        detail::set_parent(*child, &owner);
        return std::nullopt;
    }
    if (content == ContentKind::Single) {
        if (owner.content)
            return std::string("The element '") + detail::kind_name(owner.kind) +
                   "' takes one content element.";
        // Unlike the slot form above, direct content makes no exception for an x:String.
        if (!detail::is_framework_element(child->kind))
            return std::string("The element '") + detail::kind_name(child->kind) +
                   "' cannot be the content of '" + detail::kind_name(owner.kind) + "'.";
        owner.content = child;
        detail::set_parent(*child, &owner);
        return std::nullopt;
    }
    return std::string("The element '") + detail::kind_name(owner.kind) + "' cannot hold '" +
           detail::kind_name(child->kind) + "'.";
}

// Text content of a finished element.
Error take_text(Frame& frame) {
    // Runs at the end tag, after all children have been attached, so it can see whether an element
    // has already filled the content.
    Node& node = *frame.node;
    if (!frame.property.empty()) {
        // White space alone means the property element held elements or nothing, so no value is
        // set.
        if (trim(frame.text).empty()) return std::nullopt;
        Value v;
        // Passed on untrimmed and without resolve_value: an extension written as element text is
        // not resolved.
        v.text = frame.text;
        return apply_value(node, frame.property, v);
    }
    if (node.kind == Kind::PropertyValue) {
        // An x:String keeps its text exactly, leading, trailing and all-blank text included.
        node.text = frame.text;
        return std::nullopt;
    }
    const std::string_view text = trim(frame.text);
    if (text.empty()) return std::nullopt;
    const ContentKind content = detail::type_of(node.kind).content;
    if (content == ContentKind::Text) {
        node.text = std::string(text);
        return std::nullopt;
    }
    if (content == ContentKind::Single && takes_text_content(node.kind)) {
        // Text next to a child element ends here, since attach has already put that child in the
        // content slot.
        if (node.content) return std::string("The content is set more than once.");
        return detail::content_value(node, detail::MarkupValue{std::string(text)});
    }
    return std::string("The element '") + detail::kind_name(node.kind) + "' does not take text content.";
}

} // namespace

// One token per turn: a start tag pushes a frame and reads the attributes, and an end tag finishes
// the element and hands it to the frame below. Children are therefore complete before their parent
// is. The first failure returns and drops the partial tree.
Result<Object> XamlReader::Load(std::string_view xaml) {
    Reader r(xaml);
    NodePtr root;
    auto fail_at = [&](std::int64_t offset, const std::string& message) {
        const auto [line, column] = r.position(offset);
        return std::unexpected(failure_at(line, column, message));
    };
    // Reads r.at when it is called, so the position follows whichever tag is being handled at that
    // moment.
    auto fail = [&](const std::string& message) { return fail_at(r.at, message); };

    while (true) {
        const detail::XmlToken& token = r.xml.next();
        r.token = &token;
        r.at = static_cast<std::int64_t>(token.offset);
        if (token.type == detail::XmlToken::Type::Error) {
            // The message for empty input stands alone; other tokenizer errors get the prefix.
            const std::string message = token.text == "The markup is empty."
                                            ? token.text
                                            : "The markup is not well-formed: " + token.text;
            return fail(message);
        }
        if (token.type == detail::XmlToken::Type::Done) break;
        switch (token.type) {
        case detail::XmlToken::Type::Text:
            // White space between elements matters only inside an x:String.
            if (!r.frames.empty() && (!token.whitespace || r.frames.back().node->kind == Kind::PropertyValue))
                r.frames.back().text += token.text;
            break;
        case detail::XmlToken::Type::Start: {
            // Property elements count as levels too. With 200 tags open, the next start tag is
            // refused.
            if (static_cast<int>(r.frames.size()) >= MAX_DEPTH)
                return fail("The markup is nested too deeply.");
            // Stray text is reported as soon as a child opens, at the child's position; without a
            // following child, take_text reports it at the end tag.
            if (!r.frames.empty() && !trim(r.frames.back().text).empty() &&
                r.frames.back().node->kind != Kind::PropertyValue &&
                detail::type_of(r.frames.back().node->kind).content != ContentKind::Text &&
                !takes_text_content(r.frames.back().node->kind))
                return fail(std::string("The element '") + detail::kind_name(r.frames.back().node->kind) +
                            "' does not take text content.");
            const std::string_view ns = token.ns;
            const std::string name(token.name);
            Frame frame;
            frame.offset = r.at;
            if (ns == LANGUAGE_NS) {
                if (name != "String") return fail("The element 'x:" + name + "' is not supported.");
                frame.node = std::make_shared<Node>(Kind::PropertyValue);
                frame.node->scope = r.scope;
                for (const auto& attribute : token.attributes) {
                    // x:Key is the only attribute accepted, so a string cannot be named and no
                    // further attribute reading is needed.
                    if (attribute.ns == LANGUAGE_NS && attribute.name == "Key")
                        frame.node->key = attribute.value;
                    else
                        return fail("The attribute '" + std::string(attribute.name) +
                                    "' is not supported on x:String.");
                }
            } else if (ns != PRESENTATION_NS) {
                return fail(ns.empty() ? "The element '" + name +
                                             "' has no namespace: declare the presentation namespace."
                                       : "The element '" + name + "' is in an unknown namespace.");
            } else if (const auto dot = name.find('.'); dot != std::string::npos) {
                // A property element must sit directly in its owner element, not at the root and
                // not directly inside another property element.
                if (r.frames.empty() || !r.frames.back().property.empty())
                    return fail("The property element '" + name + "' has no owner element.");
                const std::string owner = name.substr(0, dot);
                const std::string property = name.substr(dot + 1);
                const Node& owner_node = *r.frames.back().node;
                // The prefix must be the element's own type name; the name of a base type is
                // refused even for an inherited property.
                if (owner != detail::kind_name(owner_node.kind))
                    return fail("The property element '" + name + "' does not belong to '" +
                                detail::kind_name(owner_node.kind) + "'.");
                const bool known = std::find(std::begin(ELEMENT_PROPERTIES), std::end(ELEMENT_PROPERTIES),
                                             property) != std::end(ELEMENT_PROPERTIES);
                // A plain property written as an element takes its text as the value.
                const bool fits = known ? has_element_property(owner_node.kind, property)
                                        : detail::find_property(owner_node.kind, property) != nullptr;
                if (!fits)
                    return fail("The property '" + property + "' was not found in type '" +
                                detail::kind_name(owner_node.kind) + "'.");
                if (!token.attributes.empty()) return fail("A property element takes no attributes.");
                // No new node: the frame shares the owner's, which is how attach and take_text
                // reach it.
                frame.node = r.frames.back().node;
                frame.property = property;
            } else {
                const detail::ElementType* type = detail::find_type(name);
                if (!type) return fail("The type '" + name + "' was not found.");
                frame.node = std::make_shared<Node>(type->kind);
                frame.node->scope = r.scope;
                // Recorded now because the setter is tested only when its style ends, long after
                // this tag.
                if (type->kind == Kind::Setter)
                    state_of<detail::SetterState>(*frame.node).setter.offset = r.at;
                r.frames.push_back(std::move(frame));
                // The frame was moved onto the stack just above, so the node is reached through
                // the stack. This branch must also leave before the shared push below, or the
                // moved-from frame would be pushed a second time.
                if (auto e = read_attributes(r, *r.frames.back().node)) return fail(*e);
                // Guarantees that a target has been stored before check_style builds its probe.
                if (type->kind == Kind::Style &&
                    std::none_of(token.attributes.begin(), token.attributes.end(), [](const auto& a) {
                        return a.ns.empty() && a.name == "TargetType" && !a.value.empty();
                    }))
                    return fail("A style needs a TargetType.");
                break;
            }
            r.frames.push_back(std::move(frame));
            break;
        }
        case detail::XmlToken::Type::End: {
            // Needs an open frame, so it relies on the tokenizer to pair every End with a Start.
            // The entry left on the stack is only a moved-from shell until it is popped.
            Frame frame = std::move(r.frames.back());
            r.at = frame.offset;
            if (auto e = take_text(frame)) return fail(*e);
            // Runs after the text, so it sees the whole element. Property elements are left out:
            // they share the owner's node, which would otherwise be finished before its own end
            // tag.
            if (frame.property.empty())
                if (auto finish = frame.node->type->finish_markup)
                    if (auto e = finish(*frame.node)) return fail(*e);
            if (frame.node->kind == Kind::Style && frame.property.empty()) {
                std::int64_t offset = frame.offset;
                if (auto e = check_style(*frame.node, offset)) return fail_at(offset, *e);
            }
            // Nothing to attach: the node is the owner, and the children were attached as each of
            // them ended.
            if (!frame.property.empty()) {
                r.frames.pop_back();
                break;
            }
            // Pop before attaching, but keep the holder's resources visible to the checks.
            if (r.frames.size() == 1) {
                r.frames.pop_back();
                if (!frame.node->key.empty()) return fail("x:Key is only allowed on resources.");
                root = frame.node;
                break;
            }
            // The holder is the frame below; the popped frame's resources die with it.
            r.frames.pop_back();
            if (auto e = attach(r, r.frames.back(), frame.node)) return fail(*e);
            break;
        }
        default:
            break;
        }
    }
    // The input ended without any element being completed.
    if (!root) return fail("The markup is empty.");
    if (root->kind == Kind::Setter) return fail("A Setter cannot be the root.");
    return Object(root);
}

} // namespace larkspan::platform
