#pragma once

#include <QObject>
#include <QString>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

class QLocalServer;

namespace vekta {

// One clock per user and settings key. The running clock holds a named mutex
// in the session's own namespace, which only the user may open (its access
// list names the user alone), and listens on a named pipe only the user may
// connect to. A second start finds the mutex, asks the running clock over
// the pipe to come to the front and ends. The names carry the user's SID;
// since pipe names are shared by all users of the machine, the second start
// also checks that the process behind the pipe runs as the same user before
// it says anything, so another user who took the name first learns nothing
// and cannot keep the clock from starting. Windows releases the mutex when
// the process ends in any way, so a crashed clock blocks no later start.
class WindowsSingleInstance : public QObject {
    Q_OBJECT
  public:
    // `key` names what must not be shared, e.g. the settings key.
    explicit WindowsSingleInstance(const QString& key, QObject* parent = nullptr);
    ~WindowsSingleInstance() override;

    // True when another instance of this user was running and has been
    // asked to come forward; this one should end. Otherwise starts
    // listening.
    bool handOverToRunningInstance();

    // The pipe's and the mutex's name, for tests.
    QString name() const { return name_; }

  signals:
    void activationRequested();

  private:
    bool askRunningInstance();

    QString name_;
    HANDLE mutex_ = nullptr;
    QLocalServer* server_ = nullptr;
};

// The current user's SID as text ("S-1-5-21-..."), empty when it cannot be had.
QString currentUserSid();

// True when the process at the far end of a connected pipe runs as the
// current user.
bool pipeServerIsCurrentUser(HANDLE pipe);

} // namespace vekta
