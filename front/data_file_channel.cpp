/*
 * Buffers sequential output to the data file and turns each DOS refusal it acts on into a numbered
 * failure. open resolves the path and gets a handle, the append overloads fill or lend a buffer,
 * and hand_over passes it to DOS, also from close_all_files. state_ tells the failure paths and
 * the critical-error handler whether the handle must be let go. While lent_ is set, count_ equals
 * buffer_size and the bytes lie outside buffer_.
 */
#include "front/data_file_channel.h"

#include <algorithm>
#include <cstring>

#include "front/extended_error.h"
#include "pc/base/unexamined.h"

namespace front {

namespace {

constexpr uint8_t write_only = 1;

}  // namespace

// Ask before making another DOS request, because the answer describes the last failed one. Before
// DOS 3.0 there is no code, and the result is false.
bool DataFileChannel::sharing_or_lock_violation() {
    const std::optional<pc::DosError> code = last_extended_error(dos_, version_);
    return code == pc::DosError::SharingViolation || code == pc::DosError::LockViolation;
}

std::string DataFileChannel::resolve_full_path(const std::string& data_file_path) {
    char letter = data_file_path[0];
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    // DOS numbers drives from 1 for A, so "E" (0x45) gives 5.
    const auto drive_number = static_cast<uint8_t>(static_cast<uint8_t>(letter) - 0x40);
    const auto directory = dos_.get_current_directory(drive_number);
    if (!directory)
        failures_.raise(failure::DeviceUnavailable);
    std::string path{letter, ':', '\\'};
    path += *directory;
    // A directory "WORK" on drive E gives "E:\WORK\DATA.FIL"; an empty one leaves "E:\", which
    // needs no second backslash.
    if (path.back() != '\\')
        path.push_back('\\');
    return path + "DATA.FIL";
}

// Failures of the open as DOS's answers give them; `again` is the second
// open after a create, where a missing path counts among "any other code".
void DataFileChannel::raise_open_failure(pc::DosError error, bool again) {
    // raise never returns, so no case falls through into the next.
    switch (error) {
    case pc::DosError::PathNotFound:
        failures_.raise(again ? failure::TooManyFiles : failure::PathNotFound);
    case pc::DosError::FileNotFound: failures_.raise(failure::FileNotFound);
    case pc::DosError::AccessDenied:
        failures_.raise(sharing_or_lock_violation() ? failure::PermissionDenied : failure::PathFileAccessError);
    default: failures_.raise(failure::TooManyFiles);
    }
}

void DataFileChannel::raise_create_failure(pc::DosError error) {
    switch (error) {
    case pc::DosError::FileNotFound: failures_.raise(failure::FileNotFound);
    case pc::DosError::AccessDenied: {
        // DOS 2 has no extended error: a refused create counts as a full directory.
        const std::optional<pc::DosError> code = last_extended_error(dos_, version_);
        failures_.raise(code && code != pc::DosError::CannotMakeDirectoryEntry ? failure::PathFileAccessError
                                                                               : failure::TooManyFiles);
    }
    default: failures_.raise(failure::TooManyFiles);
    }
}

// Opens the existing file without touching it; a missing one is created,
// closed at once and opened again, so it stays even if nothing follows.
uint16_t DataFileChannel::open_for_writing() {
    auto opened = dos_.open(full_path_, write_only);
    if (opened)
        return *opened;
    if (opened.error() != pc::DosError::FileNotFound)
        raise_open_failure(opened.error(), false);
    auto created = dos_.create(full_path_, 0);
    if (!created)
        raise_create_failure(created.error());
    if (!dos_.close(*created))
        failures_.raise(failure::TooManyFiles);
    auto reopened = dos_.open(full_path_, write_only);
    if (!reopened)
        raise_open_failure(reopened.error(), true);
    return *reopened;
}

void DataFileChannel::open(const std::string& data_file_path) {
    full_path_ = resolve_full_path(data_file_path);
    // Set before the first open request, so that a critical error during it finds an open to drop.
    state_ = State::Opening;
    handle_ = open_for_writing();
    pc::made_for_its_effect(dos_.get_device_info(handle_));
    count_ = 0;
    cut_off_pending_ = true;
    state_ = State::Open;
}

void DataFileChannel::release() {
    state_ = State::Free;
    count_ = 0;
    lent_ = nullptr;
}

void DataFileChannel::raise_access_failure(bool release_handle) {
    // Read before the close below, which is a DOS request of its own and could replace the
    // extended error.
    const bool violation = sharing_or_lock_violation();
    if (release_handle) {
        pc::answer_not_examined(dos_.close(handle_));
        release();
    }
    failures_.raise(violation ? failure::PermissionDenied : failure::PathFileAccessError);
}

void DataFileChannel::hand_over() {
    if (cut_off_pending_) {
        cut_off_pending_ = false;
        // A DOS write of 0 bytes cuts the file at the current position, here the start. It must
        // come before any data, and the flag is cleared first so that it is tried once per open.
        if (!dos_.write(handle_, {}))
            raise_access_failure(state_ == State::Closing);
    }
    const size_t taken = count_;
    const uint8_t* lent = lent_;
    // Emptied before the write, so that after a failure a later append or close does not send the
    // same bytes again.
    count_ = 0;
    lent_ = nullptr;
    if (taken == 0)
        return;
    // The lent text is a constant of the program (see ConstantText).
    const auto written = lent ? dos_.write(handle_, pc::ConstantBytes::vouched(std::span(lent, taken)))
                              : dos_.write(handle_, std::span<const uint8_t>(buffer_.data(), taken));
    if (!written)
        raise_access_failure(state_ == State::Closing);
    // DOS reports a full disk as a successful but short write, for example 300 of 512 bytes.
    if (*written < taken) {
        // Released before the close, whose answer does not count: a critical
        // error in it must not leave a channel on a handle that is gone.
        release();
        pc::answer_not_examined(dos_.close(handle_));
        failures_.raise(failure::DiskFull);
    }
}

void DataFileChannel::append(std::string_view text) {
    while (!text.empty()) {
        // A full buffer waits until another byte arrives or the file closes. With 500 bytes held
        // and 20 arriving, 12 fill the buffer, 512 go to DOS and 8 stay.
        if (count_ == buffer_size)
            hand_over();
        const size_t n = std::min(buffer_size - count_, text.size());
        std::memcpy(buffer_.data() + count_, text.data(), n);
        count_ += n;
        text.remove_prefix(n);
    }
}

void DataFileChannel::append(ConstantText text) {
    if (count_ == buffer_size)
        hand_over();
    // Lending works only for exactly 512 bytes at an empty buffer; anything else is copied, which
    // keeps the bytes in order.
    if (count_ != 0 || text.text().size() != buffer_size)
        return append(text.text());
    lent_ = reinterpret_cast<const uint8_t*>(text.text().data());
    count_ = buffer_size;
}

void DataFileChannel::close_all_files() {
    if (state_ != State::Open)
        return;
    // From here on, a refused write in hand_over also closes the handle and releases the channel.
    state_ = State::Closing;
    try {
        hand_over();
        if (!dos_.seek_from_end(handle_, 0))
            failures_.raise(failure::BadRecordNumber);
        if (!dos_.close(handle_)) {
            // The cause is taken before the second close attempt, which could overwrite it.
            const bool violation = sharing_or_lock_violation();
            pc::answer_not_examined(dos_.close(handle_));
            release();
            failures_.raise(violation ? failure::PermissionDenied : failure::PathFileAccessError);
        }
        release();
    } catch (const Failure&) {
        // A channel whose close failed is not tried again.
        if (state_ != State::Free)
            state_ = State::Tried;
        throw;
    }
}

void DataFileChannel::release_for_critical_error() {
    // An Open channel is left alone, so close_all_files can still close it later. Closing before
    // releasing works here because the critical-error handler is active and answers a nested error
    // with "fail" instead of raising.
    if (state_ == State::Closing) {
        pc::answer_not_examined(dos_.close(handle_));
        release();
    } else if (state_ == State::Opening) {
        release();
    }
}

}  // namespace front
