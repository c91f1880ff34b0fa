#pragma once

#include "tray/tray_hosts.h"
#include "tray/tray_icon.h"

#include <QIcon>
#include <QString>

namespace vekta {

// One icon that lives where the desktop has its notification area now: in a
// host on the session bus while one is there, else in the X tray. A host
// that comes up later (a panel started after the clock, or started again)
// gets the icon; when it goes, the icon goes back to the X tray. Until the
// first answer about bus hosts comes, the icon waits: putting it into the X
// tray meanwhile would make Qt ask the bus once more, and wait for it.
class TrayChooser : public TrayIcon {
  public:
    TrayChooser(TrayIcon& embedded, TrayIcon& onBus, TrayHosts& hosts);
    ~TrayChooser() override;

    // True: where the icon goes is decided when the hosts answer.
    bool add(const QIcon& icon, const QString& tip, QMenu& menu, Handler handler) override;
    void remove() override;

  private:
    enum class Place { None, Embedded, OnBus };
    void moveTo(Place place);

    TrayIcon& embedded_;
    TrayIcon& onBus_;
    TrayHosts& hosts_;
    Place place_ = Place::None;
    bool added_ = false;
    QIcon icon_;
    QString tip_;
    QMenu* menu_ = nullptr;
    Handler handler_;
};

} // namespace vekta
