#include "front/interrupt_handlers.h"

#include <optional>

#include "front/critical_error_rules.h"
#include "front/extended_error.h"
#include "pc/base/unexamined.h"

namespace front {

namespace {

class Flag {
public:
    explicit Flag(bool& flag) : flag_(flag) { flag_ = true; }
    ~Flag() { flag_ = false; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

private:
    bool& flag_;
};

}  // namespace

pc::CriticalAction CriticalErrorHandler::critical_error(const pc::CriticalError& error) {
    // A critical error inside the handler's own requests: the disk reset is
    // answered with "ignore"; the close of a released channel just fails.
    if (active_)
        return resetting_ ? pc::CriticalAction::Ignore : pc::CriticalAction::Fail;
    Flag active(active_);
    if (error.code == pc::DeviceError::WriteProtected) {
        Flag resetting(resetting_);
        dos_.disk_reset();
    }
    const std::optional<pc::DosError> extended = last_extended_error(dos_, version_);
    pc::made_for_its_effect(dos_.get_version());
    const uint8_t number = failure_for_critical_error(error, extended);
    if (releases_data_file(number))
        channel_.release_for_critical_error();
    failures_.raise(number);
}

}  // namespace front
