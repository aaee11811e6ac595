#pragma once
// Results that are not examined, each for the reason its name gives, so
// that a reader never has to guess why a [[nodiscard]] answer is dropped.

namespace pc::inline base {

// The rules of the request say that its answer is not examined: a close
// made to let go of a handle after a failure, the disk reset that DOS
// answers for every drive.
template <class Result>
void answer_not_examined(const Result&) {}

// The program's failures are over, or the object is going: nobody is left
// to hear of this one (the end of a run, a destructor).
template <class Result>
void nobody_to_tell(const Result&) {}

// Output that is lost is no failure of the program: text for a console or
// a stream whose reader has gone, a notice for a closed standard error.
template <class Result>
void output_may_be_lost(const Result&) {}

// A request made for what it does, not for what it answers: the version
// request of the critical-error handler, the device information of a new
// channel, the key that ends a report.
template <class Result>
void made_for_its_effect(const Result&) {}

// The failure that matters has been met already and is the one answered;
// this step only tries to leave things as tidy as it can.
template <class Result>
void first_failure_stands(const Result&) {}

}  // namespace pc::base
