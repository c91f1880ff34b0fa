#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>

class QSocketNotifier;

namespace vekta {

// One clock per user and settings file: a second start finds the first one
// listening, asks it to come to the front and ends. The socket lies in a
// folder of the user's alone, so another user can neither take its place
// nor learn of the starts; either end checks that the other runs as the
// same user.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `key` names what must not be shared, e.g. the settings file's path.
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    // Stops listening and lets the socket go, unless another instance has
    // taken its place since.
    ~SingleInstance() override;

    // True when another instance was running and has been asked to come
    // forward; this one should end. Otherwise starts listening.
    bool handOverToRunningInstance();
    // Where the instances meet: a socket in a folder of the user's alone.
    QString socketPath() const;

  signals:
    void activationRequested();

  private:
    void listen();
    // Takes the waiting connections, each one a start asking for the clock.
    void takeCalls();

    QString name_;
    int listening_ = -1;
    QSocketNotifier* calls_ = nullptr;
    // The socket file this instance made, told apart from one made later.
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
};

} // namespace vekta
