#pragma once

#include <QObject>

namespace vekta {

class SystemMessages;

// Turns the end of the Windows session (log-off, shutdown, restart) into a
// Qt signal, emitted while Windows waits for the program's answer to
// WM_ENDSESSION, so that whatever is connected directly has run before
// Windows ends the process. The counterpart of the termination signals on
// Linux.
class SessionEnd : public QObject {
    Q_OBJECT
  public:
    // Registers with `messages`, which must outlive it.
    explicit SessionEnd(SystemMessages& messages, QObject* parent = nullptr);

  signals:
    void shutdownRequested();
};

} // namespace vekta
