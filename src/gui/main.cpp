// zrconf: placeholder window until the application shell lands.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("zrconf");
    label.setObjectName("TForm1");
    label.show();
    return app.exec();
}
