// The reference for the benchmarks: the least a Qt widgets program pays for
// showing the time with the clock's redraw rate. One label whose text an
// 800 ms timer sets to the time of day; nothing else.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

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
    label.show();
    return app.exec();
}
