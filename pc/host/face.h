#pragma once
// What a host face hands to the run (run_on, host_run.h): its display and
// keyboard, its standard handles, its drive map, and its signals. The
// run's shape, from start-up to the end, is the same on every host and
// lives once, in host_run.cpp; each face gives only these primitives
// (pc/posix/host_machine.cpp, pc/windows/host_machine.cpp).

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/base/unexamined.h"
#include "pc/host/drive_map.h"
#include "pc/host/terminal_geometry.h"
#include "pc/bios/keyboard.h"
#include "pc/dos/std_stream.h"
#include "pc/bios/text_screen.h"

namespace pc::host {

// Where the program's standard output goes: the face's console, shown as
// the PC's screen, or a stream redirected away from it.
class ProgramOutput {
public:
    virtual ~ProgramOutput() = default;
    virtual StdStream& stream() = 0;
    // All that the program has written is out: before a key is read.
    virtual void flush() = 0;
    // The end of the run: the last frame, and the console as it was.
    virtual void finish() { flush(); }
};

// A face's standard output away from its console (its StandardOutput,
// made from the face's handle of standard output), as the program's output.
template <class StandardOutput>
class RedirectedOutput final : public ProgramOutput {
public:
    template <class Handle>
    explicit RedirectedOutput(Handle handle) : output_(handle) {}
    StdStream& stream() override { return output_.stream(); }
    void flush() override { output_.flush(); }

private:
    StandardOutput output_;
};

// The face proper: what the run asks of its host. The face is made before
// the run starts and lives until it has ended; it keeps the console's
// modes and the break keys for the run's length.
class Face {
public:
    virtual ~Face() = default;

    // The command's name as the user types it, for the notices.
    virtual std::string program_name() const = 0;
    virtual std::vector<std::string> environment() const = 0;
    virtual ScreenGeometry screen_geometry() const = 0;

    // Where the notices go, and whether they wait for the end of the run:
    // a console shows the program's own lines only.
    virtual StdStream& standard_error() = 0;
    virtual bool notices_wait_for_the_end() const = 0;

    // The drives for `drive`, and what to tell when it has no card.
    virtual DriveMap drive_map(const std::vector<std::string>& environment, int drive,
                               const DriveNoticeSink& later) = 0;
    virtual std::string unmapped_drive_notice(const std::vector<std::string>& environment, int drive) const = 0;

    // The console as the PC's screen when standard output is one, the
    // redirected stream otherwise.
    virtual std::unique_ptr<ProgramOutput> program_output(TextScreen& screen) = 0;
    virtual StdStream& standard_input() = 0;
    virtual std::unique_ptr<Keyboard> keyboard(std::function<void()> bring_output_out) = 0;
    // The word an ending signal sets, on a face that has them.
    virtual const volatile std::sig_atomic_t* ending_requested() const { return nullptr; }

    // The console's modes as they were before the run.
    virtual void give_back_console() = 0;
    // What to tell after the usage screen, where the face has something to
    // add; `argument` is what the user typed instead of a drive.
    virtual std::optional<std::string> usage_notice(const std::string& /* argument */) const { return std::nullopt; }
};

}  // namespace pc::host
