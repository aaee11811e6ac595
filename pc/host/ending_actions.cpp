/*
 * Keeps up to four steps in lock-free atomic slots, which a signal handler can walk without
 * locking or allocating. An EndingAction claims the first free slot and empties it when destroyed;
 * steps run in slot order.
 */
#include "pc/host/ending_actions.h"

#include <array>
#include <atomic>
#include <stdexcept>

namespace pc::host {

namespace {

using Step = EndingAction::Step;
static_assert(std::atomic<Step>::is_always_lock_free, "the signal handler reads the actions");

std::array<std::atomic<Step>, 4> actions{};

}  // namespace

EndingAction::EndingAction(Step step) {
    for (size_t i = 0; i < actions.size(); ++i) {
        Step empty = nullptr;
        // A failed exchange writes the slot's step into `empty`, so it starts as null on each
        // turn.
        if (actions[i].compare_exchange_strong(empty, step)) {
            slot_ = static_cast<int>(i);
            return;
        }
    }
    throw std::length_error("no room for another ending action");
}

EndingAction::~EndingAction() { actions[static_cast<size_t>(slot_)].store(nullptr); }

void run_ending_actions() {
    for (const std::atomic<Step>& action : actions) {
        // One load serves both test and call, so a slot emptied in between cannot lead to a null
        // call.
        if (const Step step = action.load())
            step();
    }
}

}  // namespace pc::host
