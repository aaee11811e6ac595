/*
 * Answers the DOS services. A typical call builds a Request, resolves its path or looks up its
 * handle, runs the work through serve, and ends in answer on success or in refuse on failure.
 * serve lets the monitor inject an error before the work and hands device errors to the
 * critical-error vector, whose handler may turn one into a success. The services share the setup,
 * the handle table, the vectors and the last extended error. A file's position lives in its handle
 * entry, so writes and seeks through a handle meet there.
 */
#include "pc/dos/dos.h"

#include <cstdio>

#include "pc/base/unexamined.h"
#include "pc/dos/nul_device.h"

namespace pc::inline dos {

namespace {

// What stands behind DOS's own vectors before the program takes them over.
class DosDefaultHandler final : public InterruptHandler {
public:
    // As DOS 3.3 answers when the user picks "Fail".
    CriticalAction critical_error(const CriticalError&) override { return CriticalAction::Fail; }
};

// A single static instance, so that its address can be stored in vectors_ and stay valid while the
// program runs.
DosDefaultHandler& default_handler() {
    static DosDefaultHandler handler;
    return handler;
}

NulDevice& nul_device() {
    static NulDevice device;
    return device;
}

// Only the low byte is printed: 0x1234 gives "34h".
std::string hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value & 0xFF);
    return text;
}

std::string describe_error(DosError code) {
    return "error " + std::to_string(static_cast<unsigned>(code)) + " " + std::string(dos_error_name(code));
}

}  // namespace

// The initializers read setup_, not the parameter, which has already been moved from. This relies
// on setup_ being declared before handles_. A missing input or output stream is replaced by the
// NUL device, so the first two handles start with a stream behind them.
Dos::Dos(DosSetup setup)
    : setup_(std::move(setup)),
      handles_(setup_.standard_input ? *setup_.standard_input : nul_device(),
               setup_.standard_output ? *setup_.standard_output : nul_device(), nul_device()) {
    // No vector is ever null: set_vector keeps to this too, and serve calls through the table
    // without a check.
    vectors_.fill(&default_handler());
}

Dos::~Dos() = default;

// No value means go ahead; an error stands in for the operation's own result.
std::optional<IoError> Dos::intercept(const Request& request) {
    return setup_.monitor ? setup_.monitor->before(request) : std::nullopt;
}

// Turns a failure into the caller's error code and keeps the extended error for function 59h. The
// two can differ: after a device error the caller gets FailOnInt24, while last_error_ holds the
// more specific cause.
DosError Dos::refuse(const Request& request, const IoError& error) {
    // A critical error that the handler failed answers as DOS 3.3's "Fail".
    const DosError code = error.is_device() ? DosError::FailOnInt24 : error.code;
    last_error_ = error.extended;
    answer(request, [code] { return describe_error(code); });
    return code;
}

CriticalError Dos::critical_for(const Request& request, const IoError& error) const {
    CriticalError critical;
    critical.code = error.device;
    critical.writing = request.function == 0x40 || request.function == 0x3C || request.function == 0x3E ||
                       request.function == 0x0D;
    // A handle with a stream behind it is reported as a character device, by its driver's
    // attribute word. Anything else counts as a disk error, on the default drive when the request
    // names none.
    const HandleEntry* entry = handles_.entry(request.handle);
    if (entry && entry->stream) {
        critical.disk = false;
        critical.device_attribute = entry->stream->driver_attribute();
    } else {
        critical.disk = true;
        critical.drive = static_cast<uint8_t>(request.drive < 0 ? setup_.default_drive : request.drive);
    }
    return critical;
}

// Runs a request's operation; a device error goes to interrupt 24h, whose
// handler may ignore it (the request then answers `ignored`), fail it, or
// throw out of the kernel, which then abandons the request.
template <class T, class Operation>
IoResult<T> Dos::serve(const Request& request, Operation&& operation, T ignored) {
    return serve<T>(request, intercept(request), std::forward<Operation>(operation), std::move(ignored));
}

// An injected error replaces the operation, which then does not run at all. Plain DOS errors go
// straight back to the caller; only device errors reach the handler.
template <class T, class Operation>
IoResult<T> Dos::serve(const Request& request, std::optional<IoError> injected, Operation&& operation, T ignored) {
    IoResult<T> result = injected ? IoResult<T>(unexpected(*injected)) : operation();
    if (result.ok() || !result.error().is_device())
        return result;
    // Stored before the handler runs, so that a handler which asks for the extended error, or
    // throws and never returns here, already finds this one.
    last_error_ = result.error().extended;
    const CriticalError critical = critical_for(request, result.error());
    if (setup_.monitor)
        setup_.monitor->critical(request, critical);
    if (vectors_[vector::CriticalError]->critical_error(critical) == CriticalAction::Ignore)
        return ignored;
    // The handler chose to fail: the device error goes back unchanged, and the caller's refuse
    // turns it into FailOnInt24.
    return result;
}

DosVersion Dos::get_version() {
    Request request{0x30};
    answer(request, [this] {
        return std::to_string(setup_.version.major) + "." + std::to_string(setup_.version.minor);
    });
    return setup_.version;
}

bool Dos::get_break_state() {
    Request request{0x3300};
    answer(request, setup_.break_checking ? "on" : "off");
    return setup_.break_checking;
}

void Dos::set_break_state(bool on) {
    Request request{0x3301};
    setup_.break_checking = on;
    answer(request, on ? "on" : "off");
}

// May return the default handler, never null, so a program can save the result and later restore
// it with set_vector.
InterruptHandler* Dos::get_vector(uint8_t number) {
    answer(Request(0x3500u | number), "ok");
    return vectors_[number];
}

void Dos::set_vector(uint8_t number, InterruptHandler* handler) {
    // Null puts the default handler back.
    vectors_[number] = handler ? handler : &default_handler();
    answer(Request(0x2500u | number), "ok");
}

// The monitor hears the answer before the files are closed, since the throw means that nothing
// after it runs. The exception unwinds through the calling program up to whoever catches
// ProgramEnded.
void Dos::terminate(uint8_t status) {
    answer(Request(0x4C00u | status), "ended");
    handles_.close_all_files();
    throw ProgramEnded{status};
}

void Dos::terminate_dos1() {
    answer(Request{0x20}, "ended");
    handles_.close_all_files();
    throw ProgramEnded{std::nullopt};
}

void Dos::direct_console_output(uint8_t ch) {
    Request request{0x06};
    request.count = 1;
    // Function 06h reports nothing back, a device error included.
    output_may_be_lost(handles_.entry(1)->stream->write(std::span<const uint8_t>(&ch, 1)));
    answer(request, [ch] { return hex2(ch); });
}

uint8_t Dos::flush_and_read_key() {
    Request request{0x0C07};
    uint8_t key = 0;
    if (setup_.keyboard) {
        // Keys typed ahead are dropped first, so that only a key pressed after this call can
        // answer. Without a keyboard the answer is key 0.
        setup_.keyboard->discard_waiting();
        key = setup_.keyboard->read_key();
    }
    answer(request, [key] { return "key " + hex2(key); });
    return key;
}

DosResult<std::string> Dos::get_current_directory(uint8_t drive) {
    Request request{0x47};
    // Drive 0 is the default drive and the others count from 1, so 3 gives index 2, which is C:. A
    // number past the last drive is recorded in the request as -1 and refused inside the
    // operation, after the monitor has had its turn.
    const int index = drive == 0 ? setup_.default_drive : drive - 1;
    request.drive = index < drive_count ? index : -1;
    auto result = serve<std::string>(request, [&]() -> IoResult<std::string> {
        if (index >= drive_count || !setup_.drives[index])
            return unexpected(IoError::dos(DosError::InvalidDrive));
        // The text has no leading backslash, so an empty string is the root; an ignored critical
        // error gives that answer as well.
        return setup_.current_directories[index];
    }, std::string{});
    if (!result)
        return unexpected(refuse(request, result.error()));
    answer(request, [&result] { return "ok \\" + *result; });
    return *result;
}

Expected<ResolvedPath, DosError> Dos::resolve(std::string_view path) {
    // The callback is asked only for paths that start from a current directory, and its empty
    // answer for an absent drive becomes path not found.
    auto resolved = resolve_path(path, setup_.default_drive, [this](int drive) -> std::optional<std::string> {
        if (drive < 0 || drive >= drive_count || !setup_.drives[drive])
            return std::nullopt;
        return setup_.current_directories[drive];
    });
    // A path from the root, such as "E:\DATA.FIL", never asks the callback, so an absent drive has
    // to be caught here.
    if (resolved.ok() && !setup_.drives[resolved->drive])
        return unexpected(DosError::PathNotFound);
    return resolved;
}

// A request on a handle; one on a file also concerns the file's drive.
Request Dos::handle_request(unsigned function, uint16_t handle, const HandleEntry* entry) const {
    Request request{function};
    request.handle = handle;
    // A stream or an unknown handle leaves the request without a drive of its own.
    if (entry && entry->file)
        request.drive = entry->drive;
    return request;
}

// The answer of an open or a create: the file in the lowest free handle.
DosResult<uint16_t> Dos::install_file(const Request& request, IoResult<std::unique_ptr<OpenFile>> opened,
                                      const Expected<ResolvedPath, DosError>& path, OpenAccess access) {
    if (!opened)
        return unexpected(refuse(request, opened.error()));
    if (!*opened)  // an ignored critical error opened nothing
        return unexpected(refuse(request, IoError::dos(DosError::FailOnInt24)));
    // path->drive can be read here because a file was opened, which happens only after the path
    // resolved. The operation also found a free handle before it opened anything.
    const int handle = handles_.install(std::move(*opened), path->drive, access);
    answer(request, [handle] { return "ok handle " + std::to_string(handle); });
    return static_cast<uint16_t>(handle);
}

DosResult<uint16_t> Dos::open(std::string_view path, uint8_t access) {
    Request request{0x3D00u | access};
    request.path = std::string(path);
    // Resolved before serve so that the monitor sees the drive, but a bad path is reported only
    // inside the operation, where an injected error takes precedence.
    auto resolved = resolve(path);
    if (resolved.ok())
        request.drive = resolved->drive;
    const auto mode = static_cast<OpenAccess>(access & 0x07);
    auto result = serve<std::unique_ptr<OpenFile>>(request, [&]() -> IoResult<std::unique_ptr<OpenFile>> {
        // Only the low three bits choose the mode: 42h opens for reading and writing, while 03h is
        // refused. The higher bits stay visible in the request alone.
        if ((access & 0x07) > 2)
            return unexpected(IoError::dos(DosError::InvalidAccessCode));
        if (!resolved)
            return unexpected(IoError::dos(resolved.error()));
        if (handles_.lowest_free() < 0)
            return unexpected(IoError::dos(DosError::TooManyOpenFiles));
        return setup_.drives[resolved->drive]->open(resolved->path, mode);
    }, nullptr);
    return install_file(request, std::move(result), resolved, mode);
}

DosResult<uint16_t> Dos::create(std::string_view path, uint8_t attributes) {
    Request request{0x3C};
    request.path = std::string(path);
    auto resolved = resolve(path);
    if (resolved.ok())
        request.drive = resolved->drive;
    auto result = serve<std::unique_ptr<OpenFile>>(request, [&]() -> IoResult<std::unique_ptr<OpenFile>> {
        if (!resolved)
            return unexpected(IoError::dos(resolved.error()));
        if (attributes & (attribute::Directory | attribute::VolumeLabel))
            return unexpected(IoError::dos(DosError::AccessDenied));
        // Checked before the drive is touched: create cuts an existing file to length 0, and that
        // must not happen when no handle is left to return.
        if (handles_.lowest_free() < 0)
            return unexpected(IoError::dos(DosError::TooManyOpenFiles));
        return setup_.drives[resolved->drive]->create(resolved->path, attributes);
    }, nullptr);
    // The new handle can be written whatever the attributes say, read-only included.
    return install_file(request, std::move(result), resolved, OpenAccess::ReadWrite);
}

DosStatus Dos::close(uint16_t handle) {
    HandleEntry* entry = handles_.entry(handle);
    const Request request = handle_request(0x3E, handle, entry);
    // Asked here rather than in serve, because the two kinds of injected error differ: a plain DOS
    // error leaves the handle open, while a device error goes on to serve after the handle has
    // been given up.
    std::optional<IoError> injected = intercept(request);
    if (injected && !injected->is_device())
        return unexpected(refuse(request, *injected));
    if (!entry)
        return unexpected(refuse(request, IoError::dos(DosError::InvalidHandle)));
    // The handle is free from here on, whatever the drive answers and even
    // when the critical-error handler throws out of the request.
    std::unique_ptr<HandleEntry> taken = handles_.take(handle);
    IoResult<Done> result = Done{};
    if (taken->file)
        result = serve<Done>(request, injected, [&] { return taken->file->close(); }, Done{});
    if (!result)
        return unexpected(refuse(request, result.error()));
    answer(request, "ok");
    return Done{};
}

namespace {

// These overloads let one template serve both kinds of data. A stream gets plain bytes, while a
// file keeps the constant's type down to write_constant.
std::span<const uint8_t> bytes_of(std::span<const uint8_t> data) { return data; }
std::span<const uint8_t> bytes_of(ConstantBytes data) { return data.bytes(); }

IoResult<uint32_t> write_file(OpenFile& file, uint32_t offset, std::span<const uint8_t> data) {
    return file.write(offset, data);
}
IoResult<uint32_t> write_file(OpenFile& file, uint32_t offset, ConstantBytes data) {
    return file.write_constant(offset, data);
}

}  // namespace

// Does the write but leaves the file pointer alone; the callers move it through advance once the
// result is known.
template <class Bytes>
IoResult<uint32_t> Dos::write_to(HandleEntry* entry, Bytes data) const {
    if (!entry)
        return unexpected(IoError::dos(DosError::InvalidHandle));
    if (entry->stream)
        return entry->stream->write(bytes_of(data));
    if (entry->access == OpenAccess::Read)
        return unexpected(IoError::dos(DosError::AccessDenied));
    // An empty write sets the length to the file pointer: at position 512, a file of 2000 bytes is
    // cut to 512 and one of 100 grows to 512. It comes before the test for a requested end, so a
    // program can still trim its file then.
    if (data.empty()) {
        TRY(entry->file->set_size(entry->position));
        return 0u;
    }
    if (setup_.ending_requested && *setup_.ending_requested)
        return 0u;
    return write_file(*entry->file, entry->position, data);
}

// Without a monitor, a write that succeeds at once needs no request record:
// only a failure is served as a request (the critical error, the extended
// error), starting from the answer already in hand. The request stays out of
// line, so that the fill's two writes a block cost no more than the call.
template <class Bytes>
DosResult<uint16_t> Dos::write_bytes(uint16_t handle, Bytes data) {
    HandleEntry* entry = handles_.entry(handle);
    if (setup_.monitor)
        return write_as_request(handle, entry, bytes_of(data), std::nullopt);
    const IoResult<uint32_t> result = write_to(entry, data);
    // The error is passed along so that serve starts from it and the failed write is not tried a
    // second time by the kernel.
    if (!result)
        return write_as_request(handle, entry, bytes_of(data), result.error());
    return advance(entry, *result);
}

DosResult<uint16_t> Dos::write(uint16_t handle, std::span<const uint8_t> data) { return write_bytes(handle, data); }

DosResult<uint16_t> Dos::write(uint16_t handle, ConstantBytes data) { return write_bytes(handle, data); }

DosResult<uint16_t> Dos::write_as_request(uint16_t handle, HandleEntry* entry, std::span<const uint8_t> data,
                                          std::optional<IoError> failed) {
    Request request = handle_request(0x40, handle, entry);
    request.count = static_cast<uint32_t>(data.size());
    // A failure already in hand wins over asking the monitor. If the handler ignores the error,
    // the full size counts as written and the pointer moves on: a 512-byte write at 1024 leaves it
    // at 1536.
    auto result = serve<uint32_t>(request, failed ? failed : intercept(request),
                                  [&] { return write_to(entry, data); }, static_cast<uint32_t>(data.size()));
    if (!result)
        return unexpected(refuse(request, result.error()));
    const uint16_t count = advance(entry, *result);
    answer(request, [&result] { return "ok " + std::to_string(*result); });
    return count;
}

// The offset is signed and counts from the end: -100 in a file of 1000 bytes gives 900. A position
// past the end is accepted, and a later empty write would grow the file to it. Streams answer 0
// and have no pointer to move.
DosResult<uint32_t> Dos::seek_from_end(uint16_t handle, int32_t offset) {
    HandleEntry* entry = handles_.entry(handle);
    const Request request = handle_request(0x4202, handle, entry);
    auto result = serve<uint32_t>(request, [&]() -> IoResult<uint32_t> {
        if (!entry)
            return unexpected(IoError::dos(DosError::InvalidHandle));
        if (entry->stream)
            return 0u;
        return static_cast<uint32_t>(static_cast<int64_t>(entry->file->size()) + offset);
    }, 0u);
    if (!result)
        return unexpected(refuse(request, result.error()));
    if (entry->file)
        entry->position = *result;
    answer(request, [&result] { return "ok " + std::to_string(*result); });
    return *result;
}

DosResult<uint16_t> Dos::get_device_info(uint16_t handle) {
    Request request{0x4400};
    request.handle = handle;
    HandleEntry* entry = handles_.entry(handle);
    // Does not go through serve, so an injected device error is refused at once without calling
    // the critical-error handler.
    if (std::optional<IoError> injected = intercept(request))
        return unexpected(refuse(request, *injected));
    if (!entry)
        return unexpected(refuse(request, IoError::dos(DosError::InvalidHandle)));
    // A file reports its drive number, with NotEof set until the first successful write through
    // this handle.
    const uint16_t info = entry->stream
                              ? entry->stream->device_info()
                              : static_cast<uint16_t>(device_info::disk_file(static_cast<uint8_t>(entry->drive)) |
                                                      (entry->written ? 0 : device_info::NotEof));
    // The first "h" is cut off so that the two bytes read as one word: 0x80D3 prints as "80D3h".
    answer(request, [info] { return "ok " + hex2(info >> 8).substr(0, 2) + hex2(info); });
    return info;
}

// Reading does not clear the error, and neither does a later success; it stays until another
// request fails.
DosError Dos::get_extended_error() {
    Request request{0x59};
    if (!setup_.version.at_least(3, 0)) {
        answer(request, "unsupported");
        return DosError::None;
    }
    answer(request, [this] { return hex2(static_cast<unsigned>(last_error_)); });
    return last_error_;
}

void Dos::disk_reset() {
    Request request{0x0D};
    for (int index = 0; index < drive_count; ++index) {
        Drive* drive = setup_.drives[index].get();
        if (!drive)
            continue;
        request.drive = index;
        // Each drive is a request of its own, with its own critical error. A failed flush does not
        // stop the loop, though a handler that throws does.
        answer_not_examined(serve<Done>(request, [&] { return drive->flush(); }, Done{}));
    }
    // The closing answer is for the reset as a whole, so it must not name the last drive flushed.
    request.drive = -1;
    answer(request, "ok");
}

Drive* Dos::drive(int index) const {
    return index >= 0 && index < drive_count ? setup_.drives[index].get() : nullptr;
}

int Dos::open_file_handles() const { return handles_.open_files(); }

// Calls the drives directly, so neither the monitor nor the program's critical-error handler is
// involved, and one failing drive does not keep the next from being flushed.
void Dos::sync_drives() const {
    for (const std::unique_ptr<Drive>& drive : setup_.drives) {
        if (drive)
            nobody_to_tell(drive->flush());
    }
}

}  // namespace pc::dos
