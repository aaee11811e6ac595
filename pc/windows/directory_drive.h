#pragma once
// A drive on a Windows directory: the current directory of a drive letter
// of the system (a card in its reader), or a directory that DOSDRIVE_ maps.
// DOS's rules over the Win32 file API.
//
// - Names match case-insensitively, as Windows matches them; a created
//   file gets the upper-case 8.3 name, as DOS writes it.
// - A reparse point (a symbolic link, a junction) is never followed,
//   wherever it stands in the path: it is refused as access denied and its
//   target is left alone. A directory in place of a file is access denied too.
// - The read-only attribute is Windows' own: opening such a file for
//   writing, or creating over it, is access denied.
// - A write-protected medium lets an existing file open for writing; the
//   first change (a write, a cut, a create) is refused as write-protected.
// - A file that another program holds open is a sharing violation.
// - A full disk ends a write short. Other errors map through
//   io_error_from_win32: no card in the reader is "not ready", a critical
//   error, and so is a card taken out (the directory gone).

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "pc/dos/drive.h"
#include "pc/windows/owned_handle.h"

namespace pc::windows {

class DirectoryDrive final : public Drive {
public:
    // `root`: the directory, such as L"E:\\" or L"C:\\cards\\one".
    // `lock`: a handle that keeps the card for this run, kept as long as the drive.
    explicit DirectoryDrive(std::wstring root, OwnedHandle lock = {});

    IoStatus check_directory(const DosPath& path) override;
    IoResult<std::unique_ptr<OpenFile>> open(const DosPath& path, OpenAccess access) override;
    IoResult<std::unique_ptr<OpenFile>> create(const DosPath& path, uint8_t attributes) override;
    // Each changed file was flushed at its close; the drive's directory must
    // still be there.
    IoStatus flush() override;

private:
    // The Windows path of `path`'s first `depth` names, each directory on
    // the way checked.
    IoResult<std::wstring> walk(const DosPath& path, size_t depth) const;
    IoResult<std::unique_ptr<OpenFile>> open_file(const std::wstring& file, DWORD access, DWORD disposition,
                                                  DWORD attributes, bool created) const;

    std::wstring root_;
    OwnedHandle lock_;
};

}  // namespace pc::windows
