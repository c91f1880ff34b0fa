// kill -9 in the middle of a burst of settings writes. The writer is a small
// program around the program's own store (settings_burst_writer) that writes
// one whole set of values after the other, each as one change; it is killed
// at random moments, many times over, and after every kill the file must
// still be one the store reads without loss, holding one whole set: the set
// from before the kill or the one being written, never a mix, a lost key or
// a value cut. Nor may a kill leave anything behind that holds up the next
// writer.

#include "settings_burst_sets.h"

#include "settings/settings_file_check.h"
#include "settings/settings_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef SETTINGS_BURST_WRITER
#error "SETTINGS_BURST_WRITER must name the writer program"
#endif

extern char** environ;

namespace vekta {
namespace {

using burst::SetName;
using Clock = std::chrono::steady_clock;

constexpr int kTries = 200;
// The kill lands this long after the writer said it began, at most. Each
// write replaces the file and flushes it to disk, up to 10 ms here, so
// the kills fall at every key of a set and between sets.
constexpr int kLongestDelayUs = 100000;

// A writer process with its stdout on a pipe.
struct Writer {
    pid_t pid = -1;
    int out = -1;
};

Writer spawnWriter(const std::vector<std::string>& arguments) {
    Writer writer;
    int fds[2];
    if (::pipe(fds) != 0)
        return writer;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv{const_cast<char*>(SETTINGS_BURST_WRITER)};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawn(&writer.pid, SETTINGS_BURST_WRITER, &actions, nullptr, argv.data(),
                      environ) != 0)
        writer.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    writer.out = fds[0];
    return writer;
}

// Reads the writer's stdout until it holds `line`; false after the deadline
// or at the end of the output.
bool waitForLine(int fd, const std::string& line, std::chrono::milliseconds deadline) {
    std::string seen;
    const auto until = Clock::now() + deadline;
    while (seen.find(line + "\n") == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        seen.append(buffer, std::size_t(n));
    }
    return true;
}

// Waits for the process to end, with a deadline; SIGKILL after it. The
// wait status, or nothing when it had to be killed.
std::optional<int> reap(pid_t pid, std::chrono::milliseconds deadline) {
    const auto until = Clock::now() + deadline;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return status;
}

// Which set each key's value belongs to, in table order; a failure when the
// file is broken or a value belongs to neither set.
std::vector<SetName> setsInFile(const QString& path) {
    std::vector<SetName> sets;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "the settings file is gone";
        return sets;
    }
    const QByteArray text = file.readAll();
    EXPECT_TRUE(
        isReadableSettingsText(std::string_view(text.constData(), std::size_t(text.size()))))
        << "the settings file is no longer one the store reads without loss:\n"
        << text.toStdString();
    const QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    for (const SettingInfo& info : kSettingsTable) {
        const QString key =
            QString::fromLatin1(info.section.data(), qsizetype(info.section.size())) +
            QLatin1Char('/') + QString::fromLatin1(info.key.data(), qsizetype(info.key.size()));
        const std::string stored = settings.value(key).toString().toStdString();
        if (stored == burst::value(SetName::A, info.setting)) {
            sets.push_back(SetName::A);
        } else if (stored == burst::value(SetName::B, info.setting)) {
            sets.push_back(SetName::B);
        } else {
            ADD_FAILURE() << key.toStdString() << " holds \"" << stored
                          << "\", a value of neither set; the file:\n"
                          << text.toStdString();
            return {};
        }
    }
    return sets;
}

// The set the file holds when every key holds a value of the same set.
std::optional<SetName> wholeSet(const std::vector<SetName>& sets) {
    if (sets.empty())
        return std::nullopt;
    for (SetName set : sets)
        if (set != sets.front())
            return std::nullopt;
    return sets.front();
}

// The files of the configuration folder with their sizes, and the lock
// file's text, for a failure message.
std::string folderReport(const QString& folder) {
    std::string report;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        report += file.fileName().toStdString() + " (" + std::to_string(file.size()) + " bytes) ";
    QFile lock(QDir(folder).filePath(QStringLiteral("Vekta_Devur.conf.lock")));
    if (lock.open(QIODevice::ReadOnly))
        report += "; the lock says: " + lock.readAll().replace('\n', ' ').toStdString();
    return report;
}

std::string describe(const std::vector<SetName>& sets) {
    std::string s;
    for (SetName set : sets)
        s += set == SetName::A ? 'A' : 'B';
    return s;
}

// What a writer killed at the wrong moment leaves beside the file, and the
// next writer must not wait for: each case names the files and their text.
struct Leftover {
    const char* name;
    std::vector<std::pair<const char*, std::string>> files;
};

// A process that has ended: its PID is free (until the system reuses it).
qint64 goneProcess() {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

std::string hostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

TEST(SettingsBurst, LockLeftByAKilledWriterHoldsUpNoLaterWrite) {
    const std::string deadHolder =
        std::to_string(goneProcess()) + "\nsettings_burst_writer\n" + hostName() + "\n";
    const std::vector<Leftover> leftovers{
        // Killed between creating the lock file and writing its text.
        {"empty lock", {{"Vekta_Devur.conf.lock", ""}}},
        // Killed while it held the lock.
        {"lock of a process that is gone", {{"Vekta_Devur.conf.lock", deadHolder}}},
        // Killed while it removed another writer's stale lock.
        {"empty lock and an empty removal lock",
         {{"Vekta_Devur.conf.lock", ""}, {"Vekta_Devur.conf.lock.rmlock", ""}}},
    };
    for (const Leftover& leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);
        for (const auto& [name, text] : leftover.files) {
            QFile file(config.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.data(), qint64(text.size()));
        }

        const Writer writer = spawnWriter({"once", "A"});
        ASSERT_GT(writer.pid, 0);
        ::close(writer.out);
        const auto status = reap(writer.pid, std::chrono::seconds(5));
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "the writer did not write a whole set within 5 s; the folder holds: "
            << folderReport(config.path());
        EXPECT_EQ(describe(setsInFile(config.filePath(QStringLiteral("Vekta_Devur.conf")))),
                  "AAAAAAAAAA");
    }
}

TEST(SettingsBurst, KillNineMidWriteLeavesEveryKeyWholeAndTheFileReadable) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);
    const QString path = config.filePath(QStringLiteral("Vekta_Devur.conf"));

    const Writer first = spawnWriter({"once", "A"});
    ASSERT_GT(first.pid, 0) << "could not start " << SETTINGS_BURST_WRITER;
    ::close(first.out);
    const auto firstStatus = reap(first.pid, std::chrono::seconds(10));
    ASSERT_TRUE(firstStatus && WIFEXITED(*firstStatus) && WEXITSTATUS(*firstStatus) == 0)
        << "the writer could not write set A";
    ASSERT_EQ(describe(setsInFile(path)), "AAAAAAAAAA");

    unsigned seed = std::random_device{}();
    if (const char* fixed = std::getenv("VEKTA_BURST_SEED"))
        seed = unsigned(std::strtoul(fixed, nullptr, 10));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, kLongestDelayUs);
    SCOPED_TRACE(::testing::Message() << "VEKTA_BURST_SEED=" << seed);

    int changed = 0; // kills after which the file held the other set
    std::optional<SetName> before = SetName::A;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        SCOPED_TRACE(::testing::Message() << "try " << attempt);
        const Writer writer = spawnWriter({"loop"});
        ASSERT_GT(writer.pid, 0);
        const bool began = waitForLine(writer.out, "writing", std::chrono::seconds(10));
        if (began)
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(writer.pid, SIGKILL);
        ::close(writer.out);
        const auto status = reap(writer.pid, std::chrono::seconds(10));
        ASSERT_TRUE(began) << "the writer did not begin within 10 s (blocked on the lock "
                              "a killed writer left?)";
        ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
            << "the writer ended by itself before the kill: a write failed";

        const auto sets = setsInFile(path);
        ASSERT_EQ(sets.size(), kSettingsTable.size());
        const auto after = wholeSet(sets);
        ASSERT_TRUE(after) << "the file holds " << describe(sets)
                           << ": a part of one set and a part of the other";
        changed += *after != *before;
        before = after;
    }

    // After all those kills the store still takes a whole set: no lock or
    // temporary file left behind stands in its way.
    const Writer last = spawnWriter({"once", "B"});
    ASSERT_GT(last.pid, 0);
    ::close(last.out);
    const auto lastStatus = reap(last.pid, std::chrono::seconds(10));
    ASSERT_TRUE(lastStatus && WIFEXITED(*lastStatus) && WEXITSTATUS(*lastStatus) == 0)
        << "after the kills the writer could not write a whole set within 10 s; the folder "
           "holds: "
        << folderReport(config.path());
    EXPECT_EQ(describe(setsInFile(path)), "BBBBBBBBBB");

    // For the reader of the log: how often a kill came after a whole write,
    // and what the kills left in the folder besides the file and its lock.
    std::cout << "kills after which the file held the other set: " << changed << " of " << kTries;
    const QStringList left =
        QDir(config.path())
            .entryList(QDir::Files | QDir::Hidden, QDir::Name)
            .filter(QRegularExpression(QStringLiteral("^Vekta_Devur\\.conf\\.(?!lock$).+")));
    std::cout << "\nfiles left beside the settings file: "
              << left.join(QStringLiteral(", ")).toStdString() << "\n";
}

} // namespace
} // namespace vekta
