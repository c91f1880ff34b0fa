#include "platform/linux/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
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
bool peerIsThisUser(int descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

// The address of the socket at `path`; false when the path is too long for
// one.
bool addressOf(const QByteArray& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

const sockaddr* asAddress(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

// Asks the clock listening at `address` to come forward; false when none
// of this user's answers there.
bool callRunningInstance(const sockaddr_un& address) {
    const int call = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (call < 0)
        return false;
    // A clock whose queue of calls is full must take this one within half a
    // second, or it counts as gone.
    const timeval within{0, 500'000};
    ::setsockopt(call, SOL_SOCKET, SO_SNDTIMEO, &within, sizeof within);
    bool answered = false;
    if (::connect(call, asAddress(address), sizeof address) == 0 && peerIsThisUser(call)) {
        // The connection is the request; the line says what it is for. It
        // lies in the running clock's queue already: nothing to wait for.
        ::send(call, "raise\n", 6, MSG_NOSIGNAL);
        answered = true;
    }
    ::close(call);
    return answered;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    name_ =
        socketFolder() + QStringLiteral("/vekta-dezez-%1.socket").arg(QString::fromLatin1(hash));
}

SingleInstance::~SingleInstance() {
    if (listening_ < 0)
        return;
    delete calls_;
    ::close(listening_);
    const QByteArray path = QFile::encodeName(name_);
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && st.st_dev == socketDevice_ &&
        st.st_ino == socketInode_)
        ::unlink(path.constData());
}

bool SingleInstance::handOverToRunningInstance() {
    sockaddr_un address;
    if (!addressOf(QFile::encodeName(name_), address))
        return false;
    if (callRunningInstance(address))
        return true;
    listen();
    return false;
}

void SingleInstance::listen() {
    const QByteArray path = QFile::encodeName(name_);
    sockaddr_un address;
    addressOf(path, address);
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0)
        return;
    int bound = ::bind(server, asAddress(address), sizeof address);
    struct stat st {};
    if (bound != 0 && errno == EADDRINUSE && ::lstat(path.constData(), &st) == 0 &&
        S_ISSOCK(st.st_mode)) {
        // A socket left behind by a clock that was killed: nobody answered
        // on it above, so it is stale.
        ::unlink(path.constData());
        bound = ::bind(server, asAddress(address), sizeof address);
    }
    if (bound != 0) {
        ::close(server);
        return;
    }
    if (::chmod(path.constData(), 0600) != 0 || ::listen(server, 16) != 0 ||
        ::lstat(path.constData(), &st) != 0) {
        ::unlink(path.constData());
        ::close(server);
        return;
    }
    listening_ = server;
    socketDevice_ = st.st_dev;
    socketInode_ = st.st_ino;
    calls_ = new QSocketNotifier(server, QSocketNotifier::Read, this);
    connect(calls_, &QSocketNotifier::activated, this, &SingleInstance::takeCalls);
}

void SingleInstance::takeCalls() {
    for (;;) {
        const int peer = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none waiting
        }
        const bool sameUser = peerIsThisUser(peer);
        ::close(peer);
        if (sameUser)
            emit activationRequested();
    }
}

QString SingleInstance::socketPath() const {
    return name_;
}

} // namespace vekta
