#include "clock/clock_window.h"
#include "clock/shared_state.h"
#include "platform/program_folder.h"
#include "platform/qt_screen_metrics.h"
#include "platform/qt_settings_backend.h"
#include "platform/shutdown_signals.h"
#include "platform/sound_player.h"
#include "platform/system_local_clock.h"
#include "tray/form1.h"

#include <QApplication>

namespace {

// Stands in until the real player is wired in.
class SilentPlayer : public vekta::SoundPlayer {
public:
    void play(const std::string&) override {}
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    vekta::QtSettingsBackend settings;
    vekta::SystemLocalClock clock;
    vekta::QtScreenMetrics screens;
    SilentPlayer sound;
    vekta::Services services{settings, clock, screens, sound};
    vekta::SharedState shared;

    vekta::Form1 form1;
    vekta::Form2 form2(services, shared, form1);

    vekta::ShutdownSignals stopSignals;
    QObject::connect(&stopSignals, &vekta::ShutdownSignals::shutdownRequested, &form2,
                     &vekta::Form2::shutdown);
    // The end of the desktop session also saves the place.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form2, &vekta::Form2::shutdown);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form2, &vekta::Form2::shutdown);

    form2.Form_Load();
    return app.exec();
}
