#pragma once
// The run of a program on a host, the same on every face (face.h): the
// command tail as DOS would have passed the arguments (a space, then the
// arguments joined by single spaces, at most 126 bytes) and the drive that
// it names; the drives for that drive, with what the user should be told
// about them; the busy pause of the key prompt; the sync of the drives at
// the end; and the notices, told after the console is given back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/host/drive_map.h"
#include "pc/host/face.h"
#include "pc/host/notice_board.h"
#include "pc/machine/machine.h"

namespace pc::host {

inline constexpr size_t command_tail_room = 126;

// The programs' exit status after the usage screen.
inline constexpr int usage_status = 2;

// Runs `program` on `face` from start-up to the end; the exit status.
int run_on(Face& face, int argc, char** argv, const ProgramMain& program);

std::vector<uint8_t> command_tail_from_arguments(int argc, const char* const* argv);

// The drive (0 = A:) of a tail that begins, after any spaces, with a letter
// and a colon ("E:", "e:..."), as the programs read their drive argument;
// nothing for any other tail.
std::optional<int> drive_named_in(std::span<const uint8_t> tail);

// The key prompt's busy pause: long enough that a key already on its way
// is discarded, short enough not to be noticed.
class HostCpu final : public Cpu {
public:
    // `before_pause` brings the output up to date first.
    explicit HostCpu(std::function<void()> before_pause) : before_pause_(std::move(before_pause)) {}
    void count_down(uint32_t) override;

private:
    std::function<void()> before_pause_;
};

}  // namespace pc::host
