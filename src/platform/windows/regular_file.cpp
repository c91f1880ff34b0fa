/*
 * Opens the path with shared access and checks that it is a disk file and not a folder. It refuses
 * a file whose reported size is over the cap, then reads into a buffer sized from that report. The
 * buffer grows in 4096-byte steps up to one byte past the cap. Any handle opened is closed before
 * returning.
 */
#include "platform/windows/regular_file.h"

#include <QDir>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vekta {

WindowsFile readWindowsFile(const QString& path, qint64 maxBytes) {
    WindowsFile file;
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // When GetFileAttributesW fails, CreateFileW decides instead.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return file;
    // Shared in every way: a cue being replaced or read by someone else
    // does not stand in the way.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return file;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // A handle that is not a disk gives NotRegular. A disk handle without information, or a
        // folder, gives Missing.
        file.status = (GetFileType(handle) != FILE_TYPE_DISK) ? WindowsFile::NotRegular
                                                              : WindowsFile::Missing;
        CloseHandle(handle);
        return file;
    }
    const qint64 size = qint64(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    if (size > maxBytes) {
        file.status = WindowsFile::TooLarge;
        CloseHandle(handle);
        return file;
    }
    // Up to one byte past the cap, in case the file grows meanwhile.
    file.bytes.resize(qsizetype(size));
    qsizetype done = 0;
    for (;;) {
        // Example: with a cap of 10 and a file reported as 8 bytes that grew, the buffer goes from
        // 8 to min(8+4096, 11) = 11. Reading 11 bytes puts done past the cap, so the loop stops
        // with TooLarge.
        if (done == file.bytes.size()) {
            if (done > maxBytes)
                break;
            file.bytes.resize(std::min<qsizetype>(done + 4096, qsizetype(maxBytes) + 1));
        }
        DWORD got = 0;
        if (!ReadFile(handle, file.bytes.data() + done, DWORD(file.bytes.size() - done), &got,
                      nullptr) ||
            got == 0)
            break;
        done += got;
    }
    CloseHandle(handle);
    file.bytes.truncate(done);
    if (done > maxBytes) {
        file.bytes.clear();
        file.status = WindowsFile::TooLarge;
        return file;
    }
    file.status = WindowsFile::Read;
    return file;
}

} // namespace vekta
