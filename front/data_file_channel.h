#pragma once
// The data file channel: file number 1 on "DATA.FIL", sequential output
// through a 512-byte buffer that goes to DOS when a byte arrives for a full
// buffer and at the close. The first hand-over first writes 0 bytes at the
// start of the file, which cuts an old file's contents off. Every refusal,
// short write and critical error becomes a numbered failure.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "front/failure.h"
#include "front/constant_text.h"
#include "pc/dos/dos.h"

namespace front {

class DataFileChannel {
public:
    static constexpr size_t buffer_size = 512;

    DataFileChannel(pc::Dos& dos, Failures& failures, pc::DosVersion version)
        : dos_(dos), failures_(failures), version_(version) {}

    // Opens (creating when missing) the file that `data_file_path`
    // ("E:DATA.FIL") names in the drive's current directory.
    void open(const std::string& data_file_path);
    void append(std::string_view text);
    // As the other, but a whole buffer of it that arrives at an empty buffer
    // stays where it lies until it goes to DOS.
    void append(ConstantText text);
    // Closes file 1 when it is open and has not been tried yet.
    void close_all_files();

    // For the critical-error handler, before it raises a failure that lets
    // go of the file: a closing channel has its handle closed and is
    // released; an open in progress is dropped.
    void release_for_critical_error();

private:
    enum class State { Free, Opening, Open, Closing, Tried };

    std::string resolve_full_path(const std::string& data_file_path);
    uint16_t open_for_writing();
    void hand_over();
    [[noreturn]] void raise_access_failure(bool release_handle);
    [[noreturn]] void raise_open_failure(pc::DosError error, bool again);
    [[noreturn]] void raise_create_failure(pc::DosError error);
    bool sharing_or_lock_violation();
    void release();

    pc::Dos& dos_;
    Failures& failures_;
    pc::DosVersion version_;
    State state_ = State::Free;
    uint16_t handle_ = 0;
    std::array<uint8_t, buffer_size> buffer_{};
    size_t count_ = 0;
    const uint8_t* lent_ = nullptr;  // the full buffer's bytes, when they lie elsewhere
    bool cut_off_pending_ = false;
    std::string full_path_;
};

}  // namespace front
