/*
 * Asks the user where to save a file and hands the choice to a callback, which gets an empty
 * optional when the dialog is cancelled. An installed answer function takes the dialog's place.
 * Neither way blocks the caller: the reply comes later through the event loop.
 */
#include "platform/file_dialog.hpp"

#include "platform/qt/node.hpp"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace larkspan::platform {

namespace {
testing::SaveFileAnswer& test_answer() {
    static testing::SaveFileAnswer answer;
    return answer;
}
} // namespace

// Stays in force for later calls until replaced; an empty answer brings the real dialog back.
void testing::answer_save_dialogs(SaveFileAnswer answer) {
    test_answer() = std::move(answer);
}

void pick_save_path(const UIElement& owner, SaveFileRequest request,
                    std::function<void(std::optional<std::string> path)> chosen) {
    if (test_answer()) {
        // Answered later, as a real dialog would be, so callers never depend on a synchronous reply.
        auto answer = test_answer()(request);
        QTimer::singleShot(0, qApp,
                           [chosen = std::move(chosen), answer = std::move(answer)] { chosen(answer); });
        return;
    }
    QWidget* parent = owner.node() ? owner.node()->layout_widget() : nullptr;
    // Window modality needs the top-level window, not the widget the owner happens to sit in.
    if (parent) parent = parent->window();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    auto* dialog = new QFileDialog(parent, detail::qs(request.title), folder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(detail::qs(request.suggested_name));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<QFileDialog> guard(dialog);
    // Shared so that copies of the slot below refer to one callback rather than copying its
    // captures.
    auto shared = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(chosen));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [guard, shared](int result) {
        std::optional<std::string> path;
        // Cancelling, or accepting with nothing selected, leaves the path empty, and the callback
        // still runs.
        if (result == QDialog::Accepted && guard && !guard->selectedFiles().isEmpty())
            path = detail::us(guard->selectedFiles().front());
        if (*shared) (*shared)(std::move(path));
    });
    dialog->open();
}

} // namespace larkspan::platform
