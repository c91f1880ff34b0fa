/*
 * Emits shutdownRequested from within every session-end handler run by SystemMessages.
 */
#include "platform/windows/session_end.h"

#include "platform/windows/system_messages.h"

namespace vekta {

SessionEnd::SessionEnd(SystemMessages& messages, QObject* parent) : QObject(parent) {
    messages.onSessionEnd([this] { emit shutdownRequested(); });
}

} // namespace vekta
