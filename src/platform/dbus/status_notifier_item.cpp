/*
 * Shows a tray icon as a StatusNotifierItem on the session bus. add() turns the icon into ARGB
 * pictures, serves the item at /StatusNotifierItem through handleMessage and the menu at /MenuBar
 * through DbusMenuExport, then asks the bus for a name. Once it owns that name, it registers it
 * with the watcher and checks a few times that the watcher still lists it. Every bus call here is
 * asynchronous; service_ holds the current name, and each late reply compares against it, so
 * replies for a name that remove() or a newer add() replaced are dropped or undone. Activations
 * reach the handler through the event loop.
 */
#include "platform/dbus/status_notifier_item.h"

#include "platform/dbus/dbus_menu_export.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace vekta {
namespace {

const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
// RequestName's answer when the name is now the caller's.
constexpr uint kPrimaryOwner = 1;
// Each name found held elsewhere moves on to the next serial; after ten such names no further name
// is asked for.
constexpr int kNameTries = 10;
// How often, and how long after registering, the watcher's list is looked at.
constexpr int kRegistrationChecks = 3;
constexpr std::chrono::milliseconds kCheckAfter{2000};

// One picture of the icon: (iiay), ARGB32 in network byte order.
struct IconPicture {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes, four per pixel.
    QByteArray argb;
};
using IconPictures = QList<IconPicture>;

// The tip: (sa(iiay)ss), icon name, icon pictures, title, text.
struct ToolTip {
    QString iconName;
    IconPictures pictures;
    QString title;
    QString text;
};

} // namespace
} // namespace vekta

// Declared outside the namespace so Qt's metatype system knows the three types; registerTypes()
// then adds their D-Bus signatures.
Q_DECLARE_METATYPE(vekta::IconPicture)
Q_DECLARE_METATYPE(vekta::IconPictures)
Q_DECLARE_METATYPE(vekta::ToolTip)

namespace vekta {
namespace {

QDBusArgument& operator<<(QDBusArgument& out, const IconPicture& picture) {
    out.beginStructure();
    out << picture.width << picture.height << picture.argb;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, IconPicture& picture) {
    in.beginStructure();
    in >> picture.width >> picture.height >> picture.argb;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const ToolTip& tip) {
    out.beginStructure();
    out << tip.iconName << tip.pictures << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ToolTip& tip) {
    in.beginStructure();
    in >> tip.iconName >> tip.pictures >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

void registerTypes() {
    // A function-local static runs the registration once per process, however many items are made;
    // it has to come before the pictures and the tip are marshalled as properties.
    static const bool registered = [] {
        qDBusRegisterMetaType<IconPicture>();
        qDBusRegisterMetaType<IconPictures>();
        qDBusRegisterMetaType<ToolTip>();
        return true;
    }();
    (void)registered;
}

// The icon in the sizes notification areas draw (16 to 48 pixels), as the
// item's pictures.
IconPictures picturesOf(const QIcon& icon) {
    IconPictures pictures;
    // A pixmap may come back smaller than asked, since QIcon does not scale up, so each picture
    // takes the image's own width and height.
    for (int size : {16, 22, 24, 32, 48}) {
        const QImage image =
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        // A null image adds no picture; an empty icon gives an empty list.
        if (image.isNull())
            continue;
        IconPicture picture{image.width(), image.height(), {}};
        picture.argb.resize(qsizetype(image.width()) * image.height() * 4);
        // ARGB32 pixels are native-endian 0xAARRGGBB words; qToBigEndian stores them as the bytes
        // A, R, G, B, so 0xFF102030 becomes FF 10 20 30, and a 16-pixel picture takes 16*16*4 =
        // 1024 bytes.
        auto* out = reinterpret_cast<quint32*>(picture.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pictures << picture;
    }
    return pictures;
}

// introspect() returns this for every path; the Properties interface is answered in handleMessage
// without being listed here.
const char* const kIntrospection = R"xml(
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
)xml";

} // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus)
    : bus_(std::move(bus)), pairing_(QApplication::doubleClickInterval()) {
    registerTypes();
    // clock_ gives pairing_ the time of each Activate in milliseconds since construction.
    clock_.start();
}

StatusNotifierItem::~StatusNotifierItem() {
    remove();
}

// Built anew on every Properties call. Title and the tip's title both read tip_, and the pictures
// come from pixmaps_, made in add(). The overlay and attention pictures are empty lists of the
// declared type, so their signature stays a(iiay).
QVariantMap StatusNotifierItem::itemProperties() const {
    const QString none;
    return {
        {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
        {QStringLiteral("Id"), QStringLiteral("vekta-dezez")},
        {QStringLiteral("Title"), tip_},
        {QStringLiteral("Status"), QStringLiteral("Active")},
        {QStringLiteral("WindowId"), 0},
        {QStringLiteral("IconThemePath"), none},
        {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(kMenuPath))},
        {QStringLiteral("ItemIsMenu"), false},
        {QStringLiteral("IconName"), none},
        {QStringLiteral("IconPixmap"), pixmaps_},
        {QStringLiteral("OverlayIconName"), none},
        {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(IconPictures())},
        {QStringLiteral("AttentionIconName"), none},
        {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(IconPictures())},
        {QStringLiteral("AttentionMovieName"), none},
        {QStringLiteral("ToolTip"), QVariant::fromValue(ToolTip{none, {}, tip_, none})},
    };
}

bool StatusNotifierItem::add(const QIcon& icon, const QString& tip, QMenu& menu, Handler handler) {
    // Calling add() again replaces the item rather than leaving an old name and objects behind.
    remove();
    if (!bus_.isConnected())
        return false;
    tip_ = tip;
    pixmaps_ = QVariant::fromValue(picturesOf(icon));
    handler_ = std::move(handler);
    // Rebuilt so that state from an earlier item does not carry over, with the double-click
    // interval read now.
    pairing_ = ActivationPairing(QApplication::doubleClickInterval());
    menu_ = std::make_unique<DbusMenuExport>(menu);
    // Both objects are in place before the name is asked for, so a host that reads the item as
    // soon as it registers finds them; on failure, remove() unregisters the item and drops the
    // menu export.
    if (!bus_.registerVirtualObject(kItemPath, this) || !menu_->exportAt(bus_, kMenuPath)) {
        remove();
        return false;
    }
    requestName(kNameTries);
    return true;
}

// The name hosts know the item by; the watcher hears of it once the bus has
// given it. A name someone else holds already (Qt's own tray item names
// itself alike, counting from 1) is passed over for the next.
void StatusNotifierItem::requestName(int triesLeft) {
    // serial_ keeps counting across tries and adds, so successive names end -<pid>-1, -<pid>-2 and
    // onward.
    service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(getpid()).arg(++serial_);
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request << service_ << 4u; // do not queue
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(request), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, service = service_, triesLeft](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusMessage reply = call->reply();
                // An error or an empty reply ends the chain: no further name is tried.
                if (call->isError() || reply.arguments().isEmpty())
                    return;
                const bool owned = reply.arguments().first().toUInt() == kPrimaryOwner;
                if (service != service_) {
                    if (owned)
                        releaseName(service); // removed while the bus was asked
                } else if (owned) {
                    registerWithWatcher(service, kRegistrationChecks);
                } else if (triesLeft > 1) {
                    // With triesLeft 1, a name held elsewhere ends the chain.
                    requestName(triesLeft - 1);
                }
            });
}

void StatusNotifierItem::registerWithWatcher(const QString& service, int checksLeft) {
    QDBusMessage registration =
        QDBusMessage::createMethodCall(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    registration << service;
    registration.setAutoStartService(false);
    // Nobody waits for the answer: a watcher that takes the item shows it.
    bus_.send(registration);
    // With kRegistrationChecks at 3, the steps are register(3), a check after 2 s, then, if the
    // item is missing, register(2), a check, register(1), a check and register(0) with no check
    // after it: at most three checks and four registrations.
    if (checksLeft > 0)
        QTimer::singleShot(kCheckAfter, this,
                           [this, service, checksLeft] { checkRegistered(service, checksLeft); });
}

// A host that failed to read the item when it registered (GNOME's
// AppIndicator extension drops such an item for good) leaves it out of the
// watcher's list: the item registers once more.
void StatusNotifierItem::checkRegistered(const QString& service, int checksLeft) {
    // A removed or replaced item stops the checks here, and again when the reply arrives.
    if (service != service_)
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("RegisteredStatusNotifierItems");
    get.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, service, checksLeft](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusMessage reply = call->reply();
                // Any error, such as a watcher that is not running, stops the checks; only a list
                // without the name leads to another registration.
                if (service != service_ || call->isError() || reply.arguments().isEmpty())
                    return;
                const QStringList items =
                    qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toStringList();
                for (const QString& item : items)
                    if (item.startsWith(service))
                        return;
                registerWithWatcher(service, checksLeft - 1);
            });
}

// The host sees the item go when its name goes.
void StatusNotifierItem::releaseName(const QString& service) {
    QDBusMessage release = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
    release << service;
    bus_.send(release);
}

void StatusNotifierItem::remove() {
    // Nothing was added, or remove() already ran, so there is no object to unregister and no name
    // to release.
    if (service_.isEmpty() && !menu_)
        return;
    bus_.unregisterObject(kItemPath);
    menu_.reset();
    if (!service_.isEmpty()) {
        releaseName(service_);
        // Once service_ is cleared, late RequestName replies for the old name release it, and
        // pending checks stop.
        service_.clear();
    }
    // A queued activation that runs after this finds no handler and does nothing.
    handler_ = nullptr;
}

QString StatusNotifierItem::introspect(const QString&) const {
    return QLatin1String(kIntrospection);
}

bool StatusNotifierItem::handleMessage(const QDBusMessage& message,
                                       const QDBusConnection& connection) {
    const QString method = message.member();
    const QList<QVariant> args = message.arguments();
    // Get carries an interface and a property name, and only the name in args[1] is looked up; any
    // other Properties method, Set included, gets InvalidArgs.
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
        const QVariantMap all = itemProperties();
        if (method == QLatin1String("GetAll")) {
            connection.send(message.createReply(QVariant(all)));
        } else if (method == QLatin1String("Get") && args.size() == 2 &&
                   all.contains(args[1].toString())) {
            connection.send(message.createReply(
                QVariant::fromValue(QDBusVariant(all.value(args[1].toString())))));
        } else {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QString()));
        }
        return true;
    }
    // Each Activate goes to pairing_ with its time; only when pairing_ returns true is the handler
    // called, as a left double click with no position.
    if (method == QLatin1String("Activate")) {
        connection.send(message.createReply());
        // Run from the event loop: the standby screen is modal, and the host
        // has its answer first.
        if (pairing_.activate(clock_.elapsed()))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Checked when the queued call runs rather than when it was queued, since
                    // remove() may clear handler_ in between.
                    if (handler_)
                        handler_(TrayEvent::LeftDoubleClick, QPoint());
                },
                Qt::QueuedConnection);
        return true;
    }
    // These get an empty reply, so the host sees no error, and are otherwise ignored.
    if (method == QLatin1String("ContextMenu") || method == QLatin1String("SecondaryActivate") ||
        method == QLatin1String("Scroll") || method == QLatin1String("ProvideXdgActivationToken")) {
        connection.send(message.createReply());
        return true;
    }
    // Any other method on the item is reported as not handled.
    return false;
}

} // namespace vekta
