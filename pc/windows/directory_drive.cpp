/*
 * Maps DOS file calls onto Win32 below one root directory. An open or create walks the parent
 * directories with walk(), looks at the attributes of the final name, then hands the Windows path
 * to open_file(), which opens it, checks it again through the handle and wraps it in a
 * DirectoryFile. Nothing is cached between calls, so each one sees the disk as it is then, and a
 * card taken out shows up as a failed lookup of root_.
 */
#include "pc/windows/directory_drive.h"

#include "pc/windows/directory_file.h"
#include "pc/windows/wide_text.h"
#include "pc/windows/win32_error_map.h"

namespace pc::windows {

namespace {

IoError access_denied() { return IoError::dos(DosError::AccessDenied); }

// Call this straight after the Win32 call that failed: another API call in between may replace the
// thread's last error.
IoError last_error(Win32Context context) { return io_error_from_win32(GetLastError(), context); }

// Adds a separator only where one is missing: `E:\` with `A.DAT` gives `E:\A.DAT`, and `C:\cards`
// gives `C:\cards\A.DAT`. An empty directory gets none, since a leading backslash would turn a
// relative name into one at the drive's root.
std::wstring joined(const std::wstring& directory, const std::string& name) {
    std::wstring path = directory;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    return path + wide(name);
}

bool reparse_point(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

DWORD desired_access(OpenAccess access) {
    switch (access) {
    case OpenAccess::Read:
        return GENERIC_READ;
    case OpenAccess::Write:
        return GENERIC_WRITE;
    case OpenAccess::ReadWrite:
        break;
    }
    return GENERIC_READ | GENERIC_WRITE;
}

// Only a plain file may stand where a file is named.
IoStatus check_file_attributes(DWORD attributes, bool writing) {
    // A read-only file is refused only when the caller means to write; links and directories are
    // refused either way.
    if (reparse_point(attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (writing && (attributes & FILE_ATTRIBUTE_READONLY)))
        return unexpected(access_denied());
    return Done{};
}

// Other programs may read the file while the run has it, not change it.
HANDLE open_handle(const std::wstring& file, DWORD access, DWORD disposition, DWORD attributes) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself and not its target, which is what lets
    // open_file() see the link's attribute on the handle and refuse it.
    return CreateFileW(file.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                       attributes | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

DirectoryDrive::DirectoryDrive(std::wstring root, OwnedHandle lock) : root_(std::move(root)), lock_(std::move(lock)) {}

// Needs `depth` <= path.size(). With root `C:\cards` and the path GAMES, SAVE.DAT, depth 1 checks
// and returns `C:\cards\GAMES`; depth 0 checks the root alone.
IoResult<std::wstring> DirectoryDrive::walk(const DosPath& path, size_t depth) const {
    // The root is looked up on its own first, so that a missing card is mapped in the Root context
    // and not as a missing directory below it.
    const DWORD root = GetFileAttributesW(root_.c_str());
    if (root == INVALID_FILE_ATTRIBUTES)
        return unexpected(last_error(Win32Context::Root));
    std::wstring directory = root_;
    for (size_t i = 0; i < depth; ++i) {
        directory = joined(directory, path[i]);
        const DWORD attributes = GetFileAttributesW(directory.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return unexpected(last_error(Win32Context::Directory));
        // Tested at each level before going deeper, because the next lookup would already pass
        // through the link.
        if (reparse_point(attributes))
            return unexpected(access_denied());
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return unexpected(IoError::dos(DosError::PathNotFound));
    }
    return directory;
}

IoStatus DirectoryDrive::check_directory(const DosPath& path) {
    TRY(walk(path, path.size()));
    return Done{};
}

IoResult<std::unique_ptr<OpenFile>> DirectoryDrive::open_file(const std::wstring& file, DWORD access,
                                                              DWORD disposition, DWORD attributes,
                                                              bool created) const {
    OwnedHandle handle(open_handle(file, access, disposition, attributes));
    DirectoryFile::State state = created ? DirectoryFile::State::Created : DirectoryFile::State::Opened;
    // Only an existing file opened for writing gets this second try. The file then opens for
    // reading, and the WriteProtected state makes DirectoryFile refuse each change later, where
    // DOS expects the error.
    if (!handle.valid() && !created && (access & GENERIC_WRITE) && GetLastError() == ERROR_WRITE_PROTECT) {
        handle.reset(open_handle(file, GENERIC_READ, disposition, attributes));
        state = DirectoryFile::State::WriteProtected;
    }
    if (!handle.valid())
        return unexpected(last_error(Win32Context::File));
    // What the name led to once opened: a reparse point put there since the look.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle.get(), &information))
        return unexpected(last_error(Win32Context::File));
    if (reparse_point(information.dwFileAttributes) || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return unexpected(access_denied());
    // The size comes from the opened handle in two 32-bit halves: high 1 and low 5 make
    // 4294967301.
    const uint64_t size = (uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    return std::unique_ptr<OpenFile>(std::make_unique<DirectoryFile>(std::move(handle), size, state, root_));
}

IoResult<std::unique_ptr<OpenFile>> DirectoryDrive::open(const DosPath& path, OpenAccess access) {
    // This test also guards the `path.size() - 1` below, which would wrap around for an empty
    // path.
    if (path.empty())  // the root directory
        return unexpected(access_denied());
    const std::wstring file = joined(TRY(walk(path, path.size() - 1)), path.back());
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return unexpected(last_error(Win32Context::File));
    TRY(check_file_attributes(attributes, access != OpenAccess::Read));
    return open_file(file, desired_access(access), OPEN_EXISTING, 0, false);
}

IoResult<std::unique_ptr<OpenFile>> DirectoryDrive::create(const DosPath& path, uint8_t attributes) {
    if (path.empty())
        return unexpected(access_denied());
    const std::wstring file = joined(TRY(walk(path, path.size() - 1)), path.back());
    const DWORD existing = GetFileAttributesW(file.c_str());
    const DWORD read_write = GENERIC_READ | GENERIC_WRITE;
    if (existing != INVALID_FILE_ATTRIBUTES) {
        TRY(check_file_attributes(existing, true));
        // An existing file is cut to nothing in place. Passing `created` as true marks it as
        // changed even if no byte is ever written.
        return open_file(file, read_write, TRUNCATE_EXISTING, 0, true);
    }
    // Only "file not found" means that the name is free. Another error, such as a drive that is
    // not ready, goes back to the caller and nothing is created.
    if (GetLastError() != ERROR_FILE_NOT_FOUND)
        return unexpected(last_error(Win32Context::File));
    // The handle writes even when a new file is read-only, as in DOS.
    const DWORD new_attributes = (attributes & attribute::ReadOnly) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    // CREATE_NEW fails if a file of this name has appeared since the lookup, so that file is not
    // overwritten.
    return open_file(file, read_write, CREATE_NEW, new_attributes, true);
}

IoStatus DirectoryDrive::flush() {
    // Depth 0 looks up nothing but the root, which fails once the card is gone.
    TRY(walk({}, 0));
    return Done{};
}

}  // namespace pc::windows
