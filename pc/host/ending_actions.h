#pragma once
// The steps that set the outside world right at once when the host tells a
// run to end (on POSIX, an ending signal: pc/posix/signals.h): quick
// async-signal-safe steps that parts of the run register, such as putting
// the terminal's modes back or writing out the text that waits for a file.
// The face runs them from whatever brings the ending (a signal handler);
// nothing else happens there, and the run's own flow winds down after.

namespace pc::host {

// A step that run_ending_actions() runs, for as long as the object lives.
// It must be async-signal-safe, must not wait, and must leave the run's own
// flow able to go on.
class EndingAction {
public:
    using Step = void (*)();
    explicit EndingAction(Step step);
    ~EndingAction();
    EndingAction(const EndingAction&) = delete;
    EndingAction& operator=(const EndingAction&) = delete;

private:
    int slot_ = -1;
};

// Runs the step of every action registered at this moment; async-signal-safe.
void run_ending_actions();

}  // namespace pc::host
