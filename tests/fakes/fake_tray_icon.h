#pragma once

#include "tray/tray_icon.h"

#include <QIcon>
#include <QMenu>
#include <QString>

namespace vekta::test {

// Records the icon's life and lets the test play the user's clicks.
class FakeTrayIcon : public TrayIcon {
  public:
    bool available = true;
    bool shown = false;
    QString tip;
    int removals = 0;
    Handler handler;

    QMenu* menu = nullptr;

    bool add(const QIcon&, const QString& t, QMenu& m, Handler h) override {
        menu = &m;
        shown = true;
        tip = t;
        handler = std::move(h);
        return available;
    }
    void remove() override {
        shown = false;
        ++removals;
    }
    void send(TrayEvent event) {
        if (handler)
            handler(event, QPoint(10, 10));
    }
};

} // namespace vekta::test
