/*
 * Sorts a Win32 handle into console, null device, file or pipe, or other device, and serves it as
 * a DOS stream. StandardOutput makes that choice once, in its constructor; for a file or pipe the
 * gathered bytes reach the handle through HandleStream::write, and flush pushes out what is still
 * held. The handle is borrowed and not closed here.
 */
#include "pc/windows/standard_handles.h"

#include <string_view>

#include "pc/dos/nul_device.h"
#include "pc/windows/host_clock.h"
#include "pc/windows/owned_handle.h"
#include "pc/windows/wide_text.h"

namespace pc::windows {

namespace {

bool no_handle(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

// Under DOS a pipe is a temporary file, so its bytes gather as a file's do.
bool is_file_or_pipe(HANDLE handle) {
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// A character device that is no console: NUL, as far as a DOS program can tell.
bool is_null_device(HANDLE handle) {
    return no_handle(handle) || (GetFileType(handle) == FILE_TYPE_CHAR && !is_console(handle));
}

bool reader_gone(DWORD error) { return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA; }

}  // namespace

HandleStream::HandleStream(HANDLE handle, uint16_t info) : handle_(handle), info_(info), console_(is_console(handle)) {}

IoResult<uint32_t> HandleStream::write(std::span<const uint8_t> data) {
    if (console_) {
        // Each call is converted by itself, so a multi-byte UTF-8 character has to arrive whole in
        // one write.
        const std::wstring text = wide(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        DWORD written = 0;
        WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        // The console counts UTF-16 units, not bytes: é is two bytes but one unit, and returning 1
        // would look like a short write.
        return static_cast<uint32_t>(data.size());
    }
    const size_t done = write_fully(handle_, data);
    // With 100 of 512 bytes written, a lost reader yields 512, a full disk 100.
    if (done < data.size() && reader_gone(GetLastError()))
        return static_cast<uint32_t>(data.size());
    return static_cast<uint32_t>(done);
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return !no_handle(handle) && GetConsoleMode(handle, &mode) != 0;
}

uint16_t device_info_of(HANDLE handle, bool console_is_console) {
    if (is_console(handle))
        return console_is_console ? device_info::console : device_info::disk_file(2);
    if (is_null_device(handle))
        return device_info::nul;
    return device_info::disk_file(2);
}

StandardOutput::StandardOutput(HANDLE handle) {
    if (is_null_device(handle)) {
        stream_ = std::make_unique<NulDevice>();
    } else if (is_file_or_pipe(handle)) {
        auto file = std::make_unique<host::BufferedFileStream>(
            std::make_unique<HandleStream>(handle, device_info_of(handle, false)), coarse_now);
        // Taken before the move, which leaves file empty; it stays valid while stream_ owns the
        // object.
        file_ = file.get();
        stream_ = std::move(file);
    } else {
        stream_ = std::make_unique<HandleStream>(handle, device_info_of(handle, false));
    }
}

void StandardOutput::flush() {
    if (file_)
        file_->flush();
}

}  // namespace pc::windows
