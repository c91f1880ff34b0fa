// Plays wave files through the program's real sound player, for the audible
// check and the no-audio-server check.
//   play_cue [--interval MS] [--linger MS] FILE...
// Plays the files one after the other, MS milliseconds apart (default 3000),
// and quits --linger milliseconds after the last play (default 3000). After
// each play it prints "play FILE SECONDS returned after MS ms": the
// wall-clock time of the call, so a recording can be lined up with it, and
// how long the call took.

#include "platform/pulse/pulse_sound_player.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int interval = 3000;
    int linger = 3000;
    while (args.size() >= 2 && args.front().startsWith("--")) {
        const QString option = args.takeFirst();
        const int value = args.takeFirst().toInt();
        if (option == "--interval")
            interval = value;
        else if (option == "--linger")
            linger = value;
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: play_cue [--interval MS] [--linger MS] FILE...\n");
        return 2;
    }

    vekta::PulseSoundPlayer player;
    QObject context;
    for (int i = 0; i < args.size(); ++i) {
        QTimer::singleShot(i * interval, &context, [&player, file = args[i]] {
            const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
            QElapsedTimer call;
            call.start();
            player.play(file.toStdString());
            std::printf("play %s %.3f returned after %.1f ms\n", qPrintable(file), now,
                        call.nsecsElapsed() / 1e6);
            std::fflush(stdout);
        });
    }
    QTimer::singleShot((args.size() - 1) * interval + linger, &app, &QCoreApplication::quit);
    return app.exec();
}
