// The yardsticks of the start-up benchmark: a Qt window of the main window's size, shown the way
// the program shows its own; empty, or (with the argument "text") holding one line of text, which
// makes it pay for the font set-up that any window with text pays. The benchmark's preloaded hook
// sees its first paint and ends it.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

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
    return application.exec();
}
