/*
 * Turns the command line into a DOS command tail and finds the drive it names, gathers the notices
 * and drives for that drive, and supplies the key prompt's pause and the final flush.
 */
#include "pc/host/host_run.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "pc/host/unmapped_drive_notice.h"

namespace pc::host {

std::vector<uint8_t> command_tail_from_arguments(int argc, const char* const* argv) {
    std::vector<uint8_t> tail;
    for (int i = 1; i < argc; ++i) {
        tail.push_back(' ');
        tail.insert(tail.end(), argv[i], argv[i] + std::strlen(argv[i]));
    }
    // Cut without notice: whatever lies past byte 126 is lost, even in the middle of an argument.
    // No carriage return is added here.
    if (tail.size() > command_tail_room)
        tail.resize(command_tail_room);
    return tail;
}

std::optional<int> drive_named_in(std::span<const uint8_t> tail) {
    const auto first = std::find_if(tail.begin(), tail.end(), [](uint8_t c) { return c != ' '; });
    // Also covers a tail of spaces alone, where first is the end and must not be read.
    if (tail.end() - first < 2 || first[1] != ':')
        return std::nullopt;
    const uint8_t letter = first[0];
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a';
    return std::nullopt;
}

std::array<std::unique_ptr<Drive>, drive_count> drives_of_run(DriveMap map, int drive,
                                                              const std::vector<std::string>& environment,
                                                              const std::string& program, NoticeBoard& notices) {
    for (const DriveNotice& notice : map.notices)
        notices.post(notice.text);
    // The index is not checked: drive must lie in 0 to drive_count - 1.
    if (!map.drives[drive])
        notices.post(unmapped_drive_notice(environment, drive, program));
    return std::move(map.drives);
}

void HostCpu::count_down(uint32_t) {
    before_pause_();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void sync_drives(const Dos& dos) {
    for (int index = 0; index < drive_count; ++index) {
        if (Drive* drive = dos.drive(index))
            (void)drive->flush();
    }
}

}  // namespace pc::host
