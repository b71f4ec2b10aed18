// The yardstick of the start-up benchmark: an empty Qt window of the main window's size, shown
// and closed the way the program is.
#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal");
    window.resize(1200, 900);
    window.show();
    const char* close = std::getenv("LARKSPAN_CLOSE_AFTER_START");
    if (close && std::string_view(close) == "1")
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
    return application.exec();
}
