/*
 * Turns a drive number into a letter, asks Windows whether that letter has a root, and wraps a
 * DirectoryDrive on the letter's current directory in a watched drive. A drive that exists but is
 * not ready is still returned, with a notice added.
 */
#include "pc/windows/system_drive.h"

#include <windows.h>

#include "pc/host/watched_drive.h"
#include "pc/windows/directory_drive.h"
#include "pc/windows/drive_notices.h"
#include "pc/windows/wide_text.h"

namespace pc::windows {

namespace {

// The letter's current directory, as Windows keeps one for each drive.
std::wstring current_directory(const std::wstring& letter) {
    // The sizing call counts the terminating null and the second call does not: for E:\DATA they
    // give 8 and 7. A length of `needed` or more therefore means that the path did not fit.
    const DWORD needed = GetFullPathNameW(letter.c_str(), 0, nullptr, nullptr);
    std::wstring path(needed, L'\0');
    const DWORD length = GetFullPathNameW(letter.c_str(), needed, path.data(), nullptr);
    if (length == 0 || length >= needed)
        return letter + L"\\";
    path.resize(length);
    return path;
}

}  // namespace

std::optional<host::MediumDrive> system_drive(int drive, const host::NoticeSink& later) {
    const std::wstring letter{static_cast<wchar_t>(L'A' + drive), L':'};
    if (GetDriveTypeW((letter + L"\\").c_str()) == DRIVE_NO_ROOT_DIR)
        return std::nullopt;
    const std::wstring directory = current_directory(letter);
    host::MediumDrive made;
    ULARGE_INTEGER free_bytes{};
    if (!GetDiskFreeSpaceExW(directory.c_str(), &free_bytes, nullptr, nullptr) && GetLastError() == ERROR_NOT_READY)
        made.notices.push_back(no_card_notice(utf8(letter)));
    host::WatchedNotices watched;
    watched.no_free_space = no_free_space_notice(utf8(directory));
    made.drive = host::watched_drive(std::make_unique<DirectoryDrive>(directory), std::move(watched), later);
    return made;
}

}  // namespace pc::windows
