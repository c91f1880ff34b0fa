#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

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

    // True when another instance was running and has been asked to come
    // forward; this one should end. Otherwise starts listening.
    bool handOverToRunningInstance();
    // Where the instances meet: a socket in a folder of the user's alone.
    QString socketPath() const;

  signals:
    void activationRequested();

  private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

} // namespace vekta
