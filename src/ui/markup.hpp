#pragma once
// Composing markup, loading it and finding its named elements.
#include "platform/failure.hpp"
#include "platform/try.hpp"
#include "platform/xaml.hpp"

#include <string>
#include <string_view>

namespace larkspan::ui {

using platform::Failure;
using platform::Result;
using platform::same_object;

// The two namespace declarations spliced into the root start tag of every loaded fragment.
inline constexpr std::string_view XMLNS =
    "xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" "
    "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\"";

// The font list of every element that shows code-like text.
inline constexpr std::string_view CODE_FONT = "Cascadia Mono, Consolas, Courier New";

// Replaces " & < > by their entities; everything else is copied unchanged.
[[nodiscard]] std::string escape_attr(std::string_view text);

// Loads markup with the platform's reader.
[[nodiscard]] Result<platform::Object> load_xaml_object(std::string_view xaml);

// Loads markup and casts its root to T (E_NOINTERFACE when it is of another type).
template <class T> [[nodiscard]] Result<T> load_xaml(std::string_view xaml) {
    return TRY(load_xaml_object(xaml)).template as<T>();
}

// Looks a name up in the fragment of root; a missing name is the empty failure.
[[nodiscard]] Result<platform::Object> find_named_object(const platform::Object& root, std::string_view name);

template <class T> [[nodiscard]] Result<T> find_named(const platform::Object& root, std::string_view name) {
    return TRY(find_named_object(root, name)).template as<T>();
}

} // namespace larkspan::ui
