/*
 * Publishes a QMenu on D-Bus under the com.canonical.dbusmenu interface, answering the interface's
 * calls from a virtual object rather than generated adaptors. The constructor numbers every action
 * once, depth-first: id 0 is the menu's own action and each later action gets the next free id, so
 * ids stay fixed for the export's life and map both ways through actions_ and ids_. Calls build
 * their replies from the actions as they are at that moment, and changes to any action schedule
 * one LayoutUpdated signal per event-loop turn. Clicks come back as queued triggers on the
 * actions.
 */
#include "platform/dbus/dbus_menu_export.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMenu>

namespace vekta {
namespace {

// Used both to emit LayoutUpdated and, through kIntrospection, to describe the object; calls on
// any interface but kProperties are dispatched by member name alone.
const QString kInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// One entry and, to the depth asked for, its children: (ia{sv}av), each
// child again such a structure inside a variant.
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    // Filled only as deep as the caller's recursionDepth allows, so an empty list means either a
    // leaf or a cut-off depth.
    QList<MenuLayout> children;
};

// One entry's properties: (ia{sv}).
struct EntryProperties {
    int id = 0;
    QVariantMap properties;
};

} // namespace
} // namespace vekta

// These declarations let the types ride in QVariant, which QVariant::fromValue and qdbus_cast
// below need; they must sit at global scope, hence the break out of the namespace.
Q_DECLARE_METATYPE(vekta::MenuLayout)
Q_DECLARE_METATYPE(vekta::EntryProperties)
Q_DECLARE_METATYPE(QList<vekta::EntryProperties>)

namespace vekta {
namespace {

QDBusArgument& operator<<(QDBusArgument& out, const MenuLayout& entry) {
    out.beginStructure();
    out << entry.id << entry.properties;
    // Each child goes in its own variant, so the array's element type is the variant and the
    // signature comes out as (ia{sv}av) to match the introspection.
    out.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuLayout& child : entry.children)
        out << QDBusVariant(QVariant::fromValue(child));
    out.endArray();
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuLayout& entry) {
    in.beginStructure();
    in >> entry.id >> entry.properties;
    in.beginArray();
    entry.children.clear();
    while (!in.atEnd()) {
        QDBusVariant child;
        in >> child;
        // Read back from the bus, the variant holds a QDBusArgument, which qdbus_cast turns into a
        // MenuLayout through this same operator, one level per call.
        entry.children << qdbus_cast<MenuLayout>(child.variant());
    }
    in.endArray();
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const EntryProperties& entry) {
    out.beginStructure();
    out << entry.id << entry.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, EntryProperties& entry) {
    in.beginStructure();
    in >> entry.id >> entry.properties;
    in.endStructure();
    return in;
}

// The marshalling of the custom types must be registered before the first reply carries them; the
// function-local static makes this run once however many exports are made.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<EntryProperties>();
        qDBusRegisterMetaType<QList<EntryProperties>>();
        return true;
    }();
    (void)registered;
}

// An empty list means all properties; names the entry lacks are left out rather than sent empty.
// Example: all = {label, enabled} and names = [label, icon-name] give {label}.
QVariantMap only(const QVariantMap& all, const QStringList& names) {
    if (names.isEmpty())
        return all;
    QVariantMap some;
    for (const QString& name : names)
        if (all.contains(name))
            some.insert(name, all.value(name));
    return some;
}

// Returned whole by introspect for any path; Properties calls are answered in handleMessage though
// that interface is not listed here.
const char* const kIntrospection = R"xml(
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ia{sv})" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
)xml";

} // namespace

DbusMenuExport::DbusMenuExport(QMenu& menu) : menu_(menu) {
    registerTypes();
    // A zero-interval single shot coalesces: every QAction::changed in one event-loop turn
    // restarts the same timer, so five label changes made together raise the revision once and
    // send one LayoutUpdated.
    changed_.setSingleShot(true);
    changed_.setInterval(0);
    connect(&changed_, &QTimer::timeout, this, [this] {
        // The revision moves on even while nothing is exported, so a later export starts from the
        // revision the menu has reached.
        ++revision_;
        if (path_.isEmpty())
            return;
        QDBusMessage signal =
            QDBusMessage::createSignal(path_, kInterface, QStringLiteral("LayoutUpdated"));
        // Parent id 0 tells clients the whole tree from the root may have changed.
        signal << revision_ << 0;
        bus_.send(signal);
    });
    // The root holds id 0 before numbering starts, so the first entry numbered gets 1.
    actions_.insert(0, menu.menuAction());
    number(menu);
}

DbusMenuExport::~DbusMenuExport() {
    withdraw();
}

void DbusMenuExport::number(QMenu& menu) {
    for (QAction* entry : menu.actions()) {
        // The next id is the count so far: with the root at 0 and a first entry at 1 that has a
        // submenu, the submenu's first entry gets 2, before the parent menu's next entry.
        const int id = int(actions_.size());
        actions_.insert(id, entry);
        ids_.insert(entry, id);
        // Only actions present at construction are numbered and watched.
        connect(entry, &QAction::changed, &changed_, qOverload<>(&QTimer::start));
        if (entry->menu())
            number(*entry->menu());
    }
}

bool DbusMenuExport::exportAt(QDBusConnection bus, const QString& path) {
    // One path is held at a time: a previous export is withdrawn first, and if the new
    // registration fails the object stays unexported with path_ empty.
    withdraw();
    if (!bus.registerVirtualObject(path, this))
        return false;
    bus_ = bus;
    path_ = path;
    return true;
}

// An empty path_ marks the unexported state, so a second call, or the destructor after a failed
// export, does nothing.
void DbusMenuExport::withdraw() {
    if (path_.isEmpty())
        return;
    bus_.unregisterObject(path_);
    path_.clear();
}

QAction* DbusMenuExport::action(int id) const {
    return actions_.value(id);
}

// Built from the action's current state; defaults (visible, enabled) are left out and only
// departures from them are sent. An unknown id gives an empty map.
QVariantMap DbusMenuExport::properties(int id) const {
    QVariantMap p;
    QAction* entry = action(id);
    if (!entry)
        return p;
    // The root carries only children-display, which marks it as holding a submenu.
    if (id == 0) {
        p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        return p;
    }
    if (entry->isSeparator()) {
        p.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        // "&&" stands for one "&"; a single "&" would mark an access key,
        // which no entry has. The bus's menus mark access keys with "_".
        QString label = entry->text();
        // Underscores are doubled first, so "Save_as && close" goes out as "Save__as & close",
        // where the doubled "_" is a plain underscore.
        label.replace(QLatin1String("_"), QLatin1String("__"));
        label.replace(QLatin1String("&&"), QLatin1String("&"));
        p.insert(QStringLiteral("label"), label);
    }
    if (!entry->isVisible())
        p.insert(QStringLiteral("visible"), false);
    if (!entry->isEnabled())
        p.insert(QStringLiteral("enabled"), false);
    if (entry->isCheckable()) {
        p.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        // The checked state goes as the integer 1 or 0 that toggle-state takes.
        p.insert(QStringLiteral("toggle-state"), entry->isChecked() ? 1 : 0);
    }
    if (entry->menu())
        p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return p;
}

QString DbusMenuExport::introspect(const QString&) const {
    return QLatin1String(kIntrospection);
}

bool DbusMenuExport::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString method = message.member();
    const QList<QVariant> args = message.arguments();
    // Every handled call is answered through this helper, which reports the message handled, so
    // branches return its result directly.
    const auto reply = [&](const QList<QVariant>& values) {
        connection.send(message.createReply(values));
        return true;
    };

    // Answered from a fixed table: version 3, left-to-right text, normal status, no icon theme
    // path. Version is an unsigned literal so it goes out as the u the introspection declares.
    if (message.interface() == kProperties) {
        const QVariantMap all{{QStringLiteral("Version"), 3u},
                              {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
                              {QStringLiteral("Status"), QStringLiteral("normal")},
                              {QStringLiteral("IconThemePath"), QStringList()}};
        if (method == QLatin1String("GetAll"))
            return reply({all});
        // Get takes (interface, name); only the name is checked, and an unknown one, like any
        // other Properties method, gets InvalidArgs.
        if (method == QLatin1String("Get") && args.size() == 2 && all.contains(args[1].toString()))
            return reply({QVariant::fromValue(QDBusVariant(all.value(args[1].toString())))});
        connection.send(message.createErrorReply(QDBusError::InvalidArgs, QString()));
        return true;
    }

    // Each level recurses one step less deep: depth 1 lists the children without theirs, 0 lists
    // none, and -1 never reaches 0, so the whole subtree comes back.
    std::function<MenuLayout(int, int, const QStringList&)> layout = [&](int id, int depth,
                                                                         const QStringList& names) {
        MenuLayout entry{id, only(properties(id), names), {}};
        QAction* a = action(id);
        // The root's children come from menu_ itself; any other entry has children only when its
        // action carries a submenu.
        QMenu* sub = id == 0 ? &menu_ : (a ? a->menu() : nullptr);
        // Actions added to a menu after construction have no id and are skipped.
        if (sub && depth != 0)
            for (QAction* child : sub->actions())
                if (ids_.contains(child))
                    entry.children << layout(ids_.value(child), depth - 1, names);
        return entry;
    };

    if (method == QLatin1String("GetLayout") && args.size() == 3) {
        const int id = args[0].toInt();
        // An unknown parent id is refused rather than answered with an empty tree.
        if (!action(id)) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QString()));
            return true;
        }
        return reply(
            {revision_, QVariant::fromValue(layout(id, args[1].toInt(), args[2].toStringList()))});
    }
    // Unknown ids are dropped from the answer without an error.
    if (method == QLatin1String("GetGroupProperties") && args.size() == 2) {
        const auto ids = qdbus_cast<QList<int>>(args[0]);
        const QStringList names = qdbus_cast<QStringList>(args[1]);
        QList<EntryProperties> found;
        for (int id : ids)
            if (action(id))
                found << EntryProperties{id, only(properties(id), names)};
        return reply({QVariant::fromValue(found)});
    }
    if (method == QLatin1String("GetProperty") && args.size() == 2) {
        const QVariantMap p = properties(args[0].toInt());
        return reply({QVariant::fromValue(QDBusVariant(p.value(args[1].toString())))});
    }
    // Returns whether the id names an entry, which EventGroup reports back; only "clicked" on a
    // non-root entry triggers anything, other events are accepted and ignored.
    const auto click = [this](int id, const QString& event) {
        QAction* entry = action(id);
        if (!entry || id == 0 || event != QLatin1String("clicked"))
            return entry != nullptr;
        // Queued so the trigger runs after this call has been answered and outside the D-Bus
        // handler; the QPointer covers an action deleted in between, and the enabled check is made
        // again when it fires.
        QMetaObject::invokeMethod(
            entry,
            [entry = QPointer<QAction>(entry)] {
                if (entry && entry->isEnabled())
                    entry->trigger();
            },
            Qt::QueuedConnection);
        return true;
    };
    // Answered with an empty reply whether or not the id names an entry.
    if (method == QLatin1String("Event") && args.size() == 4) {
        click(args[0].toInt(), args[1].toString());
        return reply({});
    }
    if (method == QLatin1String("EventGroup") && args.size() == 1) {
        QList<int> unknown;
        const auto events = qvariant_cast<QDBusArgument>(args[0]);
        events.beginArray();
        while (!events.atEnd()) {
            int id = 0;
            QString event;
            QDBusVariant data;
            uint timestamp = 0;
            events.beginStructure();
            // All four fields must be read to reach the next structure; the data and timestamp go
            // unused.
            events >> id >> event >> data >> timestamp;
            events.endStructure();
            if (!click(id, event))
                unknown << id;
        }
        events.endArray();
        return reply({QVariant::fromValue(unknown)});
    }
    // Properties are read from the actions at each call, so no update is asked for before a menu
    // shows.
    if (method == QLatin1String("AboutToShow") && args.size() == 1)
        return reply({false});
    // No entry needs an update; ids not found go back as the second list.
    if (method == QLatin1String("AboutToShowGroup") && args.size() == 1) {
        QList<int> unknown;
        for (int id : qdbus_cast<QList<int>>(args[0]))
            if (!action(id))
                unknown << id;
        return reply({QVariant::fromValue(QList<int>()), QVariant::fromValue(unknown)});
    }
    // Any other member, or a known one with the wrong number of arguments, is left unhandled and
    // returned to QtDBus.
    return false;
}

} // namespace vekta
