#pragma once
// The desktop's dialog for choosing where to save a file.
#include <functional>
#include <optional>
#include <string>

#include "platform/xaml.hpp"

namespace larkspan::platform {

struct SaveFileRequest {
    std::string title;          // "Save response body"
    std::string suggested_name; // a plain file name, offered in the user's download folder
};

// Runs the dialog over the element's window and calls `chosen` with the path (UTF-8), or with
// nothing when the user cancels. The dialog is modal to its window and returns at once; `chosen`
// runs later on the UI thread.
void pick_save_path(const UIElement& owner, SaveFileRequest request,
                    std::function<void(std::optional<std::string> path)> chosen);

namespace testing {
// While set, pick_save_path asks this instead of showing a dialog (tests answer it); reset with {}.
using SaveFileAnswer = std::function<std::optional<std::string>(const SaveFileRequest& request)>;
void answer_save_dialogs(SaveFileAnswer answer);
} // namespace testing

} // namespace larkspan::platform
