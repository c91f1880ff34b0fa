#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QTimer>

class QAction;
class QMenu;

namespace vekta {

// A QMenu on the session bus as com.canonical.dbusmenu, the way notification
// areas on the bus show an item's menu: the entries with their labels,
// separators, submenus and check marks, told again whenever an entry
// changes; a click the host reports runs the entry's action. The action runs
// from the event loop after the host has its answer: a command that opens a
// modal screen would otherwise keep the host waiting.
class DbusMenuExport : public QDBusVirtualObject {
  public:
    explicit DbusMenuExport(QMenu& menu);
    ~DbusMenuExport() override;

    // Puts the menu at `path` on `bus`; false when the path is taken.
    bool exportAt(QDBusConnection bus, const QString& path);
    void withdraw();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  private:
    void number(QMenu& menu);
    QVariantMap properties(int id) const;
    QAction* action(int id) const;
    void announceChange();

    QMenu& menu_;
    QHash<int, QPointer<QAction>> actions_; // 0 is the menu itself
    QHash<QAction*, int> ids_;
    QDBusConnection bus_{QString()};
    QString path_;
    uint revision_ = 1;
    // Changes come in bursts (the three reading marks); one notice each.
    QTimer changed_;
};

} // namespace vekta
