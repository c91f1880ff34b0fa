// Fuzzes the reading of the settings file with arbitrary bytes: the check
// that tells a readable file from a damaged one, and the store itself, which
// opens the file through QSettings in a configuration folder of its own.
//
// The rules: nothing crashes; a file the check accepts is read and not moved
// aside, and the store's first write succeeds and keeps every value QSettings
// read from it; a file the check refuses is moved aside unchanged and the
// store starts empty. The check also promises UTF-8 that Qt reads without loss.

#include "platform/qt/qt_settings_backend.h"
#include "settings/settings_file_check.h"
#include "settings/settings_table.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace {

using namespace vekta;

void check(bool rule, const char* what) {
    if (!rule) {
        std::fprintf(stderr, "broken rule: %s\n", what);
        std::abort();
    }
}

std::unique_ptr<QTemporaryDir> configRoot;

// Sends stderr to /dev/null while it lives; the rules' own messages come after.
class QuietStderr {
  public:
    QuietStderr() : saved_(dup(2)) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~QuietStderr() {
        dup2(saved_, 2);
        close(saved_);
    }

  private:
    int saved_;
};

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray describe(const QVariant& value) {
    if (value.userType() == QMetaType::QVariantList) {
        QByteArray items;
        for (const QVariant& item : value.toList())
            items += '(' + describe(item) + ')';
        return "QVariantList " + items;
    }
    const QString text = value.userType() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char('|'))
                             : value.toString();
    return QByteArray(value.typeName()) + ' ' + text.toUtf8().toPercentEncoding(" |");
}

// True when the text holds a character UTF-8 cannot encode: a lone
// surrogate, which only a "\x" escape in the file can make. QSettings writes
// such a character as some replacement; no text store can keep it.
bool hasLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return true;
    }
    return false;
}

// A value that has no text, as its serialised bytes: what QSettings must
// write back unchanged. Its own comparison will not do, as a value read from
// garbage may hold a NaN, which equals nothing, not even itself.
QVariant serialised(const QVariant& value) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return QVariant(QStringLiteral("serialised ") + QString::fromLatin1(bytes.toHex()));
}

// A value as the texts it stands for: the store keeps text, and QSettings
// writes a typed value inside a list (a bool from "@Variant(...)", say) back
// as its text. Values that have no text are compared by their serialised
// bytes; a value whose text cannot be kept comes back invalid, which the
// rules pass over.
QVariant comparable(const QVariant& value) {
    if (value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QStringList) {
        QVariantList items;
        bool allTexts = true;
        for (const QVariant& item : value.toList()) {
            if (!item.canConvert<QString>()) {
                allTexts = false;
                items.append(serialised(item));
            } else if (hasLoneSurrogate(item.toString())) {
                return QVariant();
            } else {
                items.append(item.toString());
            }
        }
        return allTexts ? QVariant(QVariant(items).toStringList()) : QVariant(items);
    }
    if (value.canConvert<QString>())
        return hasLoneSurrogate(value.toString()) ? QVariant() : QVariant(value.toString());
    return value.isValid() ? serialised(value) : value;
}

// Every key and value QSettings reads from a file's content. A fresh path
// each time, because QSettings caches the files it has parsed by name.
std::map<QString, QVariant> parsed(const QString& folder, const QByteArray& content) {
    static int copies = 0;
    const QString path = folder + QStringLiteral("/copy-%1.conf").arg(++copies);
    check(writeFile(path, content), "a copy of the file can be written");
    std::map<QString, QVariant> values;
    {
        QSettings settings(path, QSettings::IniFormat);
        // A key may come listed with empty parts ("Position//X" from a key
        // "/X"); a read looks it up with those parts dropped.
        for (const QString& key : settings.allKeys())
            values[key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'))] =
                comparable(settings.value(key));
    }
    QFile::remove(path);
    return values;
}

// After a write: every value a read could reach in `before` is in the file,
// and the written key holds its value. Keys QSettings lists but cannot look
// up have no value to keep.
void checkFileAfterWrite(const QString& folder, const QString& file,
                         const std::map<QString, QVariant>& before, bool readable,
                         const QString& writtenKey = QStringLiteral("Position/X"),
                         const QString& writtenValue = QStringLiteral("1500")) {
    const std::map<QString, QVariant> after = parsed(folder, readFile(file));
    if (readable) {
        for (const auto& [key, value] : before) {
            if (!value.isValid() || key == writtenKey)
                continue;
            const auto it = after.find(key);
            if (it == after.end() || it->second != value)
                std::fprintf(stderr, "key %s: %s before, %s after\n", qPrintable(key),
                             describe(value).constData(),
                             it == after.end() ? "missing" : describe(it->second).constData());
            check(it != after.end() && it->second == value,
                  "a write keeps every value of an accepted file");
        }
    } else {
        for (const auto& [key, value] : before)
            check(after.count(key) && after.at(key) == value,
                  "a write after a file was moved aside keeps the values the store had");
    }
    const auto written = after.find(writtenKey);
    check(written != after.end() && written->second == writtenValue,
          "the written value is in the file");
}

void checkStore(const QByteArray& content, bool readable) {
    static int run = 0;
    const QString folder = configRoot->filePath(QString::number(++run));
    check(QDir().mkpath(folder), "the configuration folder can be made");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    const QString file = folder + QStringLiteral("/Vekta_Devur.conf");
    check(writeFile(file, content), "the settings file can be written");

    const std::map<QString, QVariant> before =
        readable ? parsed(folder, content) : std::map<QString, QVariant>();
    {
        std::optional<QtSettingsBackend> opened;
        {
            const QuietStderr quiet; // the store reports every file it moves aside
            opened.emplace(0);
        }
        QtSettingsBackend& store = *opened;
        check(store.fileName() == file, "the store opens the file of its folder");
        if (readable) {
            check(store.keptAside().isEmpty(), "a file the check accepts is not moved aside");
        } else {
            check(!store.keptAside().isEmpty(), "a file the check refuses is moved aside");
            check(readFile(store.keptAside()) == content, "the file moved aside is unchanged");
        }
        for (const SettingInfo& info : kSettingsTable) {
            const auto value = store.read(info.section, info.key);
            if (!readable)
                check(!value, "a store whose file was moved aside starts empty");
        }

        // The first write replaces the file; it must keep what was read.
        check(store.write("Position", "X", "1500"), "the store writes");
        check(store.read("Position", "X") == "1500", "a written value reads back");
        checkFileAfterWrite(folder, file, before, readable);

        // The same content put in place while the store runs, as a hand edit
        // or another program would: a readable file is taken in, the values
        // the store had before it going with the old file; an unreadable one
        // goes aside unchanged and the store writes what it had anew.
        // QSettings tells a changed file by its size and its time to the
        // millisecond, so the edit is dated a second later, as any edit by
        // hand is, rather than in the millisecond of the store's write.
        const QString keptBefore = store.keptAside();
        const QString edit = folder + QStringLiteral("/edit.conf");
        check(writeFile(edit, content), "the edit can be written");
        {
            QFile dated(edit);
            check(dated.open(QIODevice::ReadWrite) &&
                      dated.setFileTime(QFileInfo(file).lastModified().addSecs(1),
                                        QFileDevice::FileModificationTime),
                  "the edit can be dated");
        }
        check(QFile::rename(file, folder + QStringLiteral("/old")) && QFile::rename(edit, file),
              "the file can be replaced");
        {
            const QuietStderr quiet;
            check(store.write("Position", "Y", "750"), "the store writes after an outside change");
        }
        if (readable) {
            check(store.keptAside() == keptBefore, "an accepted outside change is not moved aside");
        } else {
            check(store.keptAside() != keptBefore && readFile(store.keptAside()) == content,
                  "an outside change the check refuses is moved aside unchanged");
        }
        check(store.read("Position", "Y") == "750", "a written value reads back");
    }
    std::map<QString, QVariant> expected = before;
    if (!readable)
        expected[QStringLiteral("Position/X")] = QStringLiteral("1500");
    checkFileAfterWrite(folder, file, expected, readable, QStringLiteral("Position/Y"),
                        QStringLiteral("750"));

    QDir(folder).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Qt's warnings about the values it cannot load would drown the fuzzer's log.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The configuration folders go below VEKTA_FUZZ_CONFIG_ROOT, which the
    // run script makes on a tmpfs and removes: the store syncs every write,
    // and libFuzzer ends without running destructors.
    const QString given = qEnvironmentVariable("VEKTA_FUZZ_CONFIG_ROOT");
    configRoot = std::make_unique<QTemporaryDir>((given.isEmpty() ? QDir::tempPath() : given) +
                                                 QStringLiteral("/vekta-fuzz-XXXXXX"));
    check(configRoot->isValid(), "a temporary configuration root can be made");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool readable = isReadableSettingsText(text);
    const QByteArray content(text.data(), qsizetype(text.size()));
    if (readable)
        check(QString::fromUtf8(content).toUtf8() == content,
              "text the check accepts is UTF-8 that Qt reads without loss");
    checkStore(content, readable);
    return 0;
}
