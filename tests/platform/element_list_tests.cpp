// The element list itself: every kind has its type, the type tree ends at Object, markup names are
// unique, and no property is defined twice along a chain (the nearer one would hide the other).
#include "platform/qt/elements.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace larkspan::platform::detail;

// Walks the kinds by number, so a new entry before Count is covered without touching the test.
TEST(ElementList, EveryKindHasOneTypeOnATreeToObject) {
    std::set<std::string_view> names;
    for (int k = 0; k < static_cast<int>(Kind::Count); ++k) {
        const auto kind = static_cast<Kind>(k);
        const ElementType& type = type_of(kind);
        SCOPED_TRACE(std::string(type.name));
        // Fails when a type sits in another kind's place, for lookup goes by the number while the
        // type carries its own kind.
        EXPECT_EQ(type.kind, kind);
        EXPECT_TRUE(names.insert(type.name).second);
        EXPECT_TRUE(derives_from(kind, Kind::Object));
        // An abstract type keeps its name in the list but cannot be reached by it, so markup
        // cannot name one.
        EXPECT_EQ(find_type(type.name), type.abstract ? nullptr : &type);
        if (type.create) {
            EXPECT_TRUE(is_framework_element(kind));
        }
        // Without accepted items such a type could take no child at all.
        if (type.content == ContentKind::Children || type.content == ContentKind::Setters) {
            EXPECT_FALSE(type.items.empty());
        }
        if (type.content == ContentKind::Single) {
            EXPECT_FALSE(type.content_property.empty());
        }
        std::set<std::string_view> properties;
        // The loop has no condition: it leaves at Object, after that type's own properties have
        // been checked too.
        for (Kind at = kind;; at = type_of(at).base) {
            const ElementType& t = type_of(at);
            for (auto list : {t.properties, t.shared_properties[0], t.shared_properties[1]})
                for (const Property& p : list) {
                    // The set lives for one starting kind, so siblings may share a property name
                    // but a type and its ancestors may not.
                    EXPECT_TRUE(properties.insert(p.name).second) << p.name << " twice";
                    // Compares addresses, so an equal entry from another list does not pass.
                    EXPECT_EQ(find_property(kind, p.name), &p);
                }
            if (at == Kind::Object) break;
        }
    }
}

TEST(ElementList, TheTreeIsThePlatformsWhereTheProgramRelies) {
    EXPECT_TRUE(derives_from(Kind::HyperlinkButton, Kind::Button));
    EXPECT_TRUE(derives_from(Kind::CheckBox, Kind::ToggleButton));
    EXPECT_TRUE(derives_from(Kind::RadioButton, Kind::ButtonBase));
    EXPECT_TRUE(derives_from(Kind::StackPanel, Kind::Panel));
    EXPECT_TRUE(derives_from(Kind::MenuFlyoutSeparator, Kind::Control));
    EXPECT_FALSE(derives_from(Kind::Border, Kind::Panel));
    EXPECT_FALSE(derives_from(Kind::TextBlock, Kind::Control));
    // This is why a MenuFlyout is refused as a panel child.
    EXPECT_FALSE(derives_from(Kind::MenuFlyout, Kind::UIElement));
    EXPECT_FALSE(derives_from(Kind::Button, Kind::HyperlinkButton));
}

} // namespace
