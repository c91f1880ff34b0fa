// The reference for the benchmarks: the least a Qt widgets program pays for
// showing the time with the clock's redraw rate. One label whose text an
// 800 ms timer sets to the time of day; nothing else. With --full-screen
// the label covers the screen: the least a full-screen Qt window costs.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label;
    label.setWindowTitle(QStringLiteral("minimal_qt_clock"));
    label.setAlignment(Qt::AlignCenter);
    label.setMinimumWidth(160);
    const auto showTime = [&label] {
        label.setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    };
    showTime();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &label, showTime);
    timer.start(800);
    if (argc > 1 && std::strcmp(argv[1], "--full-screen") == 0)
        label.showFullScreen();
    else
        label.show();
    return app.exec();
}
