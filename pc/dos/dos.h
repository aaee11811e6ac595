#pragma once
// The DOS kernel: the interrupt 21h services that the programs use, named
// after them, answering as DOS does (a result, or a DOS error code and the
// extended error of function 59h). Devices are plugged in at construction;
// the host and the simulated PC share this code.

#include <array>
#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "pc/base/device_error.h"
#include "pc/base/dos_error.h"
#include "pc/dos/drive.h"
#include "pc/dos/dos_path.h"
#include "pc/base/drive_count.h"
#include "pc/base/expected.h"
#include "pc/dos/handle_table.h"
#include "pc/dos/interrupt.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/request.h"
#include "pc/dos/std_stream.h"

namespace pc::inline dos {

struct DosVersion {
    uint8_t major = 6;
    uint8_t minor = 22;
    bool at_least(uint8_t maj, uint8_t min) const { return major > maj || (major == maj && minor >= min); }
    bool operator==(const DosVersion&) const = default;
};

template <class T>
using DosResult = Expected<T, DosError>;
using DosStatus = Status<DosError>;

// Thrown by terminate: ends the program's run, which the machine catches.
struct ProgramEnded {
    std::optional<uint8_t> status;  // none: interrupt 20h, which sets no status
};

struct DosSetup {
    DosVersion version;
    std::vector<std::string> environment;      // "NAME=value" strings
    std::vector<uint8_t> command_tail;         // the bytes at PSP:81h, ended by CR
    std::array<std::unique_ptr<Drive>, drive_count> drives;  // A: to Z:; empty = no such drive
    std::array<std::string, drive_count> current_directories;  // without drive and leading '\'
    int default_drive = 2;                     // C:
    StdStream* standard_input = nullptr;
    StdStream* standard_output = nullptr;
    Keyboard* keyboard = nullptr;
    RequestMonitor* monitor = nullptr;
    bool break_checking = false;
    // Whether the run has been asked to end (the host's SIGTERM). From then
    // on a write of data to a file answers as a full medium would: it takes
    // nothing, so that a program's own "disk full" end closes the file.
    // Asked at every data write: a word that the host's signal handler sets
    // (non-zero once asked), read where it lies.
    const volatile std::sig_atomic_t* ending_requested = nullptr;
};

class Dos {
public:
    explicit Dos(DosSetup setup);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // The program segment prefix and the environment block.
    std::span<const uint8_t> command_tail() const { return setup_.command_tail; }
    const std::vector<std::string>& environment() const { return setup_.environment; }

    DosVersion get_version();                        // 30h
    bool get_break_state();                          // 3300h
    void set_break_state(bool on);                   // 3301h
    InterruptHandler* get_vector(uint8_t number);    // 35h
    void set_vector(uint8_t number, InterruptHandler* handler);  // 25h
    [[noreturn]] void terminate(uint8_t status);     // 4Ch
    [[noreturn]] void terminate_dos1();              // interrupt 20h

    void direct_console_output(uint8_t ch);          // 06h
    uint8_t flush_and_read_key();                    // 0Ch, AL = 07h

    DosResult<std::string> get_current_directory(uint8_t drive);  // 47h; 0 = default, 1 = A:
    DosResult<uint16_t> open(std::string_view path, uint8_t access);  // 3Dh
    DosResult<uint16_t> create(std::string_view path, uint8_t attributes);  // 3Ch
    DosStatus close(uint16_t handle);                // 3Eh
    // 40h: bytes written; 0 bytes cuts or extends the file at its pointer.
    DosResult<uint16_t> write(uint16_t handle, std::span<const uint8_t> data);
    // The same with the bytes of a constant, which the medium may keep as
    // they are (see SectorDevice::write_constant).
    DosResult<uint16_t> write(uint16_t handle, ConstantBytes data);
    DosResult<uint32_t> seek_from_end(uint16_t handle, int32_t offset);  // 4202h
    DosResult<uint16_t> get_device_info(uint16_t handle);               // 4400h
    DosError get_extended_error();                    // 59h, DOS 3.0 and later: the last error's code
    void disk_reset();                                // 0Dh

    // For the machine around the kernel: vectors, drives and handles, read
    // without making a request.
    InterruptHandler* vector_of(uint8_t number) const { return vectors_[number]; }
    bool break_checking() const { return setup_.break_checking; }
    Drive* drive(int index) const;
    int open_file_handles() const;
    // The end of a run: whatever a drive still holds back (after a close
    // that failed) is made durable too; the closes of a good run synced
    // all. The program's failures are over, so nobody is left to hear of
    // one here.
    void sync_drives() const;

private:
    template <class T, class Operation>
    IoResult<T> serve(const Request& request, Operation&& operation, T ignored);
    template <class T, class Operation>
    IoResult<T> serve(const Request& request, std::optional<IoError> injected, Operation&& operation, T ignored);
    std::optional<IoError> intercept(const Request& request);
    CriticalError critical_for(const Request& request, const IoError& error) const;
    // The monitor, when one is plugged in, hears how the request was
    // answered. `text` is a string or a function that makes one, called
    // only for the monitor: without one, a request formats nothing.
    template <class Text>
    void answer(const Request& request, Text&& text) {
        if (!setup_.monitor)
            return;
        if constexpr (std::is_invocable_v<Text>)
            setup_.monitor->answered(request, text());
        else
            setup_.monitor->answered(request, std::string(text));
    }
    DosError refuse(const Request& request, const IoError& error);
    Expected<ResolvedPath, DosError> resolve(std::string_view path);
    template <class Bytes>
    DosResult<uint16_t> write_bytes(uint16_t handle, Bytes data);
    template <class Bytes>
    IoResult<uint32_t> write_to(HandleEntry* entry, Bytes data) const;
    DosResult<uint16_t> write_as_request(uint16_t handle, HandleEntry* entry, std::span<const uint8_t> data,
                                         std::optional<IoError> failed);
    // A write's bytes move the file pointer on; the count is the answer.
    static uint16_t advance(HandleEntry* entry, uint32_t written) {
        if (entry->file) {
            entry->position += written;
            entry->written = true;
        }
        return static_cast<uint16_t>(written);
    }
    Request handle_request(unsigned function, uint16_t handle, const HandleEntry* entry) const;
    DosResult<uint16_t> install_file(const Request& request, IoResult<std::unique_ptr<OpenFile>> opened,
                                     const Expected<ResolvedPath, DosError>& path, OpenAccess access);

    DosSetup setup_;
    std::array<InterruptHandler*, 256> vectors_{};
    HandleTable handles_;
    DosError last_error_ = DosError::None;
};

}  // namespace pc::dos
