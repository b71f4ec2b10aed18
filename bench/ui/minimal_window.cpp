// The yardsticks of the start-up benchmark: a Qt window of the main window's size, shown and
// closed the way the program is; empty, or (with the argument "text") holding one line of text,
// which makes it pay for the font set-up that any window with text pays.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal");
    window.resize(1200, 900);
    if (argc > 1 && std::string_view(argv[1]) == "text") {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel("Enter a URL and click Send to see the response here."));
    }
    window.show();
    const char* close = std::getenv("LARKSPAN_CLOSE_AFTER_START");
    if (close && std::string_view(close) == "1")
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
    return application.exec();
}
