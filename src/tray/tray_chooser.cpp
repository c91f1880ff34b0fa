/*
 * Keeps the icon, tip, menu and handler so that the icon can move between the X tray and a bus
 * host each time the host watcher reports. place_ records where the icon is now, and added_ makes
 * reports that come after remove() do nothing.
 */
#include "tray/tray_chooser.h"

namespace vekta {

TrayChooser::TrayChooser(TrayIcon& embedded, TrayIcon& onBus, TrayHosts& hosts)
    : embedded_(embedded), onBus_(onBus), hosts_(hosts) {}

TrayChooser::~TrayChooser() {
    remove();
}

bool TrayChooser::add(const QIcon& icon, const QString& tip, QMenu& menu, Handler handler) {
    // A second add first takes down the earlier icon and stops its watch.
    remove();
    icon_ = icon;
    tip_ = tip;
    menu_ = &menu;
    handler_ = std::move(handler);
    added_ = true;
    hosts_.watch([this](bool busHostThere) {
        if (added_)
            moveTo(busHostThere ? Place::OnBus : Place::Embedded);
    });
    return true;
}

void TrayChooser::remove() {
    if (!added_)
        return;
    added_ = false;
    hosts_.stop();
    moveTo(Place::None);
    menu_ = nullptr;
    handler_ = nullptr;
}

void TrayChooser::moveTo(Place place) {
    // Told "on the bus" again: a new watcher, with which the item registers
    // by being added anew.
    if (place == place_ && place != Place::OnBus)
        return;
    // The icon leaves its old place before it goes to the new one, so it is never shown in both.
    if (place_ == Place::Embedded)
        embedded_.remove();
    else if (place_ == Place::OnBus)
        onBus_.remove();
    place_ = place;
    if (place == Place::Embedded)
        embedded_.add(icon_, tip_, *menu_, handler_);
    else if (place == Place::OnBus)
        onBus_.add(icon_, tip_, *menu_, handler_);
}

} // namespace vekta
