// Stand-in for the designer's main window until it lands: an empty window with the title of a
// new batch project.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("untitled(Corvane S) - Loomcraft"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
