#pragma once

#include <QObject>

#include <mutex>
#include <string>

class QSocketNotifier;

namespace vekta {

// Tells of changes to one file made by anyone, through the kernel's notices
// (inotify) on the file's folder: the file written, replaced, moved away or
// removed. The notices are read on the event loop, which wakes only when
// one comes.
class FileChangeNotices : public QObject {
    Q_OBJECT
  public:
    explicit FileChangeNotices(QObject* parent = nullptr);
    ~FileChangeNotices() override;

    // Asks for notices about the file at `path` (one file for the object's
    // life). Looks the folder up, so it may wait for the file system: call it
    // off the user-interface thread. True while notices come; false when the
    // folder cannot be watched (it does not exist yet, or the system has no
    // notices for it), and when notices would miss changes: the file is a
    // link to another place, or lies on a network or user-space file system.
    bool watch(const std::string& path);

  signals:
    // The file may have changed. Also sent when the folder went away and
    // the notices with it.
    void changed();

  private:
    void readNotices();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    mutable std::mutex mutex_;
    std::string fileName_;
    int watch_ = -1;
};

} // namespace vekta
