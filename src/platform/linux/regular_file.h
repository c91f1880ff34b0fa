#pragma once

#include <QByteArray>
#include <QString>

namespace vekta {

// What stands at a path, looked at without opening it (lstat for the name,
// stat for what a link leads to). Opening a FIFO waits for a writer and a
// device may wait for its hardware, so only regular files are ever opened.
enum class PathKind {
    Absent, // nothing there, or nothing that can be reached
    Regular,
    Folder,
    Fifo,
    Socket,
    CharDevice,
    BlockDevice,
    LinkLoop,
    DanglingLink,
};

PathKind pathKind(const QString& path);

// Neither absent, nor a regular file, nor a folder: something that must not
// be opened.
inline bool isSpecial(PathKind kind) {
    return kind != PathKind::Absent && kind != PathKind::Regular && kind != PathKind::Folder;
}

// Makes the folder and any of its parents that are missing, each new one
// for the user alone (0700) whatever the umask; folders that exist stay as
// the user made them. False when the folder is not there afterwards.
bool makePrivateFolders(const QString& path);

// Creates an empty file for the user alone (0600) whatever the umask, when
// nothing stands at `path`; anything there stays as it is.
void createPrivateFile(const QString& path);

// "a FIFO", "a socket", ... for a line on stderr.
const char* describe(PathKind kind);

// A file read whole, or why not.
struct FileContents {
    enum Status {
        Unopenable, // absent, a folder, no access
        NotRegular, // a FIFO, a device, ...: not opened for reading
        TooLarge,   // larger than the cap: not read
        Read,
    };
    Status status = Unopenable;
    PathKind kind = PathKind::Absent;
    QByteArray bytes;
};

// Reads the file when it is a regular file of at most `maxBytes`. It is
// opened with O_NONBLOCK and checked with fstat before anything is read, so
// that a FIFO or a device put in its place after the look cannot hold the
// caller up either.
FileContents readRegularFile(const QString& path, qint64 maxBytes);

} // namespace vekta
