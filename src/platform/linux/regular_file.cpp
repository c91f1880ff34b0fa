/*
 * Looks at paths without opening them, makes folders and files for the user alone, and reads
 * regular files up to a cap. readRegularFile first sorts the path with pathKind, opens only a
 * regular file, checks the open descriptor again with fstat, then reads into a buffer grown in
 * 4096-byte steps up to one byte past the cap.
 */
#include "platform/linux/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vekta {
namespace {

// Anything not matched above counts as a block device; callers pass modes from stat or fstat, or
// lstat modes that are not links.
PathKind kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return PathKind::Regular;
    if (S_ISDIR(mode))
        return PathKind::Folder;
    if (S_ISFIFO(mode))
        return PathKind::Fifo;
    if (S_ISSOCK(mode))
        return PathKind::Socket;
    if (S_ISCHR(mode))
        return PathKind::CharDevice;
    return PathKind::BlockDevice;
}

} // namespace

bool makePrivateFolders(const QString& path) {
    const QString folder = QDir::cleanPath(path);
    struct stat st {};
    // An existing path answers at once: true only for a folder, even one reached through a link.
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const QString parent = QFileInfo(folder).path();
    // Parents are made first; the recursion ends where path() gives the folder back, as for "/" or
    // ".".
    if (parent != folder && !makePrivateFolders(parent))
        return false;
    // mkdir applies the umask, which can only take bits away from 0700.
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

void createPrivateFile(const QString& path) {
    // O_EXCL fails on anything already there, a dangling link included, so nothing existing is
    // touched.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

PathKind pathKind(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return errno == ELOOP ? PathKind::LinkLoop : PathKind::Absent;
    if (!S_ISLNK(info.st_mode))
        return kindOf(info.st_mode);
    // A link: stat tells what it leads to.
    if (::stat(name.constData(), &info) == 0)
        return kindOf(info.st_mode);
    if (errno == ELOOP)
        return PathKind::LinkLoop;
    // The link's target is missing; other errors, such as no access, count as absent.
    return errno == ENOENT ? PathKind::DanglingLink : PathKind::Absent;
}

const char* describe(PathKind kind) {
    switch (kind) {
    case PathKind::Absent:
        return "missing";
    case PathKind::Regular:
        return "a file";
    case PathKind::Folder:
        return "a folder";
    case PathKind::Fifo:
        return "a FIFO";
    case PathKind::Socket:
        return "a socket";
    case PathKind::CharDevice:
        return "a character device";
    case PathKind::BlockDevice:
        return "a block device";
    case PathKind::LinkLoop:
        return "a loop of symbolic links";
    case PathKind::DanglingLink:
        return "a symbolic link to nothing";
    }
    return "not a file";
}

FileContents readRegularFile(const QString& path, qint64 maxBytes) {
    FileContents contents;
    contents.kind = pathKind(path);
    if (isSpecial(contents.kind)) {
        contents.status = FileContents::NotRegular;
        return contents;
    }
    // Absent or a folder: left Unopenable, nothing opened.
    if (contents.kind != PathKind::Regular)
        return contents;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return contents;
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode)) {
        // Replaced by something else since the look.
        if (statted)
            contents.kind = kindOf(info.st_mode);
        contents.status = FileContents::NotRegular;
        ::close(fd);
        return contents;
    }
    if (info.st_size > maxBytes) {
        contents.status = FileContents::TooLarge;
        ::close(fd);
        return contents;
    }
    // Read up to one byte past the cap, in case the file grows meanwhile.
    contents.bytes.resize(qsizetype(info.st_size));
    qsizetype done = 0;
    for (;;) {
        // Buffer full: past the cap ends the read, otherwise it grows by 4096, at most to maxBytes
        // + 1. With a reported size of 0 and a cap of 10000 it grows to 4096, 8192, then 10001;
        // the byte at 10001 marks TooLarge.
        if (done == contents.bytes.size()) {
            if (done > maxBytes)
                break;
            contents.bytes.resize(std::min<qsizetype>(done + 4096, qsizetype(maxBytes) + 1));
        }
        const ssize_t n =
            ::read(fd, contents.bytes.data() + done, size_t(contents.bytes.size() - done));
        // An interrupted read is retried; zero or an error ends the loop with what was read so
        // far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    contents.bytes.truncate(done);
    contents.status = done > maxBytes ? FileContents::TooLarge : FileContents::Read;
    if (contents.status == FileContents::TooLarge)
        contents.bytes.clear();
    return contents;
}

} // namespace vekta
