/*
 * Asks Windows for the executable's full path, doubling a buffer that starts at MAX_PATH until the
 * path fits, then returns its folder.
 */
#include "platform/windows/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vekta {

std::string windowsProgramFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        // A failure gives an empty string.
        if (n == 0)
            return {};
        // A result equal to the buffer size means the path was cut.
        if (n < buffer.size()) {
            const QFileInfo exe(QString::fromWCharArray(buffer.data(), int(n)));
            // Empty when the path cannot be resolved, so the unresolved absolute folder is used
            // instead.
            const QString folder = exe.canonicalPath();
            return QDir::toNativeSeparators(folder.isEmpty() ? exe.absolutePath() : folder)
                .toStdString();
        }
        // A path longer than the buffer comes back cut: ask with more room.
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace vekta
