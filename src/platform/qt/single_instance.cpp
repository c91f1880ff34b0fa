#include "platform/qt/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vekta {
namespace {

// A folder that is the user's alone: owned by the user, no rights for
// anybody else, and not a link that could lead elsewhere.
bool isPrivateFolder(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// Makes `path` a folder of the user's alone; true when it is one.
bool makePrivateFolder(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

// Where the socket lives: the session's runtime folder where there is one
// that is the user's alone, otherwise a folder of the user's own in /tmp or,
// when another user holds that name, in the user's cache folder. Never a
// place another user can write to, and independent of TMPDIR.
QString socketFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    const QString inTmp = QStringLiteral("/tmp/vekta-dezez-%1").arg(::getuid());
    if (makePrivateFolder(inTmp))
        return inTmp;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString inCache = cache + QStringLiteral("/vekta-dezez");
    makePrivateFolder(inCache);
    return inCache;
}

// Whether the process at the other end of the connection runs as this user.
bool peerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    name_ =
        socketFolder() + QStringLiteral("/vekta-dezez-%1.socket").arg(QString::fromLatin1(hash));
}

bool SingleInstance::handOverToRunningInstance() {
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(500) && peerIsThisUser(probe.socketDescriptor())) {
        probe.write("raise\n");
        probe.waitForBytesWritten(500);
        probe.disconnectFromServer();
        return true;
    }
    probe.abort();
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket left behind by a clock that was killed: nobody answered on
        // it above, so it is stale.
        QLocalServer::removeServer(name_);
        server_->listen(name_);
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            if (peerIsThisUser(peer->socketDescriptor()))
                emit activationRequested();
            else
                peer->abort();
        }
    });
    return false;
}

QString SingleInstance::socketPath() const {
    return name_;
}

} // namespace vekta
