#include "platform/linux/file_change_notices.h"

#include <QSocketNotifier>

#include <cstring>

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace vekta {
namespace {

// A finished write, a file moved into or out of the name, a removal; the
// folder itself gone.
constexpr std::uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF;

// The kernel tells of changes made through this machine only: on a file
// system other machines or a user-space server can change too, it would
// miss theirs.
bool sharedOrUserSpace(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0)
        return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case FUSE_SUPER_MAGIC:
    case CEPH_SUPER_MAGIC:
    case V9FS_MAGIC:
    case AFS_SUPER_MAGIC:
    case AFS_FS_MAGIC:
    case CODA_SUPER_MAGIC:
    case OCFS2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

FileChangeNotices::FileChangeNotices(QObject* parent)
    : QObject(parent), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FileChangeNotices::readNotices);
}

FileChangeNotices::~FileChangeNotices() {
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileChangeNotices::watch(const std::string& path) {
    if (fd_ < 0)
        return false;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    {
        const std::lock_guard lock(mutex_);
        if (watch_ >= 0)
            return true;
        fileName_ = path.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    // Outside the lock: the folder's file system may not answer soon.
    // A file that is a link to another place changes there, unseen here.
    struct stat file {};
    if (::lstat(path.c_str(), &file) == 0 && S_ISLNK(file.st_mode))
        return false;
    if (sharedOrUserSpace(folder))
        return false;
    const int watch = ::inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR);
    const std::lock_guard lock(mutex_);
    watch_ = watch;
    return watch_ >= 0;
}

void FileChangeNotices::readNotices() {
    alignas(inotify_event) char buffer[4096];
    bool about = false;
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length <= 0)
            break;
        const std::lock_guard lock(mutex_);
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += ssize_t(sizeof event + event.len);
            if (event.mask & IN_IGNORED) {
                // The folder went away (or its file system): no notices
                // come any more until it is watched again.
                if (event.wd == watch_)
                    watch_ = -1;
                about = true;
            } else if (event.mask & IN_Q_OVERFLOW) {
                about = true;
            } else if (event.len > 0 && fileName_ == name) {
                about = true;
            }
        }
    }
    if (about)
        emit changed();
}

} // namespace vekta
