#include "platform/windows/windows_single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cstdio>

#include <sddl.h>

namespace vekta {
namespace {

// How long a second start tries to reach a running clock that is still
// starting up (it holds the mutex but is not listening yet).
constexpr int kReachRunningMs = 3000;

QString sidOfToken(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    QByteArray buffer(qsizetype(size), '\0');
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.constData());
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(user->User.Sid, &text))
        return {};
    const QString sid = QString::fromWCharArray(text);
    LocalFree(text);
    return sid;
}

QString sidOfProcess(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const QString sid = sidOfToken(token);
    CloseHandle(token);
    return sid;
}

} // namespace

QString currentUserSid() {
    return sidOfProcess(GetCurrentProcess());
}

bool pipeServerIsCurrentUser(HANDLE pipe) {
    ULONG pid = 0;
    if (!GetNamedPipeServerProcessId(pipe, &pid))
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return false;
    const QString sid = sidOfProcess(process);
    CloseHandle(process);
    return !sid.isEmpty() && sid == currentUserSid();
}

WindowsSingleInstance::WindowsSingleInstance(const QString& key, QObject* parent)
    : QObject(parent) {
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    name_ = QStringLiteral("vekta-dezez-%1-%2").arg(currentUserSid(), QString::fromLatin1(hash));
}

WindowsSingleInstance::~WindowsSingleInstance() {
    if (mutex_)
        CloseHandle(mutex_);
}

bool WindowsSingleInstance::askRunningInstance() {
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (!probe.waitForConnected(500))
        return false;
    const auto pipe = reinterpret_cast<HANDLE>(probe.socketDescriptor());
    if (!pipeServerIsCurrentUser(pipe)) {
        probe.abort();
        return false;
    }
    // The running clock may take the foreground: this process has it, as
    // the one the user just started.
    ULONG pid = 0;
    if (GetNamedPipeServerProcessId(pipe, &pid))
        AllowSetForegroundWindow(pid);
    probe.write("raise\n");
    probe.waitForBytesWritten(500);
    probe.disconnectFromServer();
    return true;
}

bool WindowsSingleInstance::handOverToRunningInstance() {
    // Only the user may open the mutex: a protected access list with one
    // entry, all access for the user's SID.
    const std::wstring descriptor =
        QStringLiteral("D:P(A;;GA;;;%1)").arg(currentUserSid()).toStdWString();
    PSECURITY_DESCRIPTOR security = nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                             &security, nullptr))
        attributes.lpSecurityDescriptor = security;
    const std::wstring mutexName = (QStringLiteral("Local\\") + name_).toStdWString();
    mutex_ = CreateMutexW(&attributes, FALSE, mutexName.c_str());
    const DWORD error = GetLastError();
    if (security)
        LocalFree(security);

    if (mutex_ && error == ERROR_ALREADY_EXISTS) {
        // Another clock of this user runs (nobody else could have opened
        // the mutex). It may still be starting: try for a while.
        const QDeadlineTimer deadline(kReachRunningMs);
        while (!askRunningInstance() && !deadline.hasExpired())
            QThread::msleep(100);
        return true;
    }
    if (!mutex_)
        std::fprintf(stderr, "vekta-dezez: the single-instance lock is held by someone else; "
                             "starting anyway\n");

    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_))
        std::fprintf(stderr, "vekta-dezez: cannot listen for a second start: %s\n",
                     qPrintable(server_->errorString()));
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            emit activationRequested();
        }
    });
    return false;
}

} // namespace vekta
