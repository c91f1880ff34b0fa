// Holds a lock file the way another Qt program (a second clock on a shared
// home, a settings editor) would: QLockFile, whose lock of a live process is
// never taken for stale.
//
//   lock-holder PATH   takes the lock, prints "locked" and holds it until
//                      its standard input ends, then lets go and ends
//
// Exit status 0 after letting go, 1 when the lock could not be taken.

#include <QLockFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    QLockFile lock(QString::fromLocal8Bit(argv[1]));
    // Held for as long as the test wants, however long that is.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(5000))
        return 1;
    std::puts("locked");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    lock.unlock();
    return 0;
}
