#include "clock/clock_window.h"
#include "clock/shared_state.h"
#include "platform/program_folder.h"
#include "platform/qt_screen_metrics.h"
#include "platform/qt_settings_backend.h"
#include "platform/qt_sound_player.h"
#include "platform/qt_tray_icon.h"
#include "platform/qt_z_order.h"
#include "platform/shutdown_signals.h"
#include "platform/system_local_clock.h"
#include "tray/form1.h"

#include <QApplication>
#include <QCursor>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    vekta::QtSettingsBackend settings;
    vekta::SystemLocalClock clock;
    vekta::QtScreenMetrics screens;
    vekta::QtSoundPlayer sound;
    vekta::QtTrayIcon tray;
    vekta::QtZOrder zOrder;
    const vekta::Services services{settings, clock, screens, sound, tray, zOrder,
                                   vekta::programFolder()};
    vekta::SharedState shared;

    vekta::Form1 form1;
    vekta::Form2 form2(services, shared, form1);
    form1.connectCommands(form2);
    form2.cursorPosition = [] { return QCursor::pos(); };

    vekta::ShutdownSignals stopSignals;
    QObject::connect(&stopSignals, &vekta::ShutdownSignals::shutdownRequested, &form2,
                     &vekta::Form2::shutdown);
    // The end of the desktop session also saves the place.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form2, &vekta::Form2::shutdown);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form2, &vekta::Form2::shutdown);

    form2.Form_Load();
    return app.exec();
}
