#include "platform/linux/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vekta {

std::string programFolder() {
    // applicationFilePath() is the resolved executable (/proc/self/exe on
    // Linux); canonicalPath() resolves any link left in its folder.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString folder = exe.canonicalPath();
    return QDir::toNativeSeparators(folder.isEmpty() ? exe.absolutePath() : folder).toStdString();
}

} // namespace vekta
