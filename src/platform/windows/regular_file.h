#pragma once

#include <QByteArray>
#include <QString>

namespace vekta {

// A file read whole on Windows, or why not. Only a file on a disk is read:
// a name that leads to a device, a pipe or a console ("CON", "\\.\pipe\...",
// a link to one) is opened but never read, and a folder is not opened.
struct WindowsFile {
    enum Status {
        Missing,    // absent, a folder, no access
        NotRegular, // a device, pipe or console: not read
        TooLarge,   // larger than the cap: not read
        Read,
    };
    Status status = Missing;
    QByteArray bytes;
};

WindowsFile readWindowsFile(const QString& path, qint64 maxBytes);

} // namespace vekta
