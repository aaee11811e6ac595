/*
 * Turns what was found at a medium location into a drive that cannot be used, plus the text that
 * tells the user why. Two separate lookups on the finding's kind supply the device error with its
 * presence flag, and the notice; unusable_medium joins them, and the drive itself is given only
 * the error.
 */
#include "pc/windows/medium_finding.h"

#include "pc/host/unavailable_drive.h"
#include "pc/windows/drive_notices.h"

namespace pc::windows {

namespace {

using Kind = MediumFinding::Kind;

struct Answer {
    IoError error;
    bool present;
};

// A card that this user may not open is no more usable than a missing one,
// but it is there: DOS hears a write-protected card.
Answer answer_to(Kind kind) {
    switch (kind) {
    case Kind::NoPermission: return {IoError::device_error(DeviceError::WriteProtected), false};
    case Kind::InUse: return {host::device_in_use(), true};
    case Kind::NoSuchPartition: return {IoError::device_error(DeviceError::UnknownMedia), false};
    // The same error as for a missing partition; only the presence flag differs.
    case Kind::OverlappingPartitions: return {IoError::device_error(DeviceError::UnknownMedia), true};
    case Kind::NoCard:
    case Kind::CannotOpen: break;
    }
    return {IoError::device_error(DeviceError::NotReady), false};
}

std::string notice_of(const MediumFinding& found) {
    switch (found.kind) {
    case Kind::NoPermission: return no_permission_notice(found.path);
    case Kind::InUse: return in_use_notice(found.path);
    case Kind::NoCard: return no_card_notice(found.path);
    case Kind::CannotOpen: return cannot_open_notice(found.path, found.error);
    case Kind::NoSuchPartition:
    case Kind::OverlappingPartitions: break;
    }
    // Joined with no separator, so detail has to bring its own.
    return found.path + found.detail;
}

}  // namespace

host::MediumDrive unusable_medium(const MediumFinding& found) {
    const Answer answer = answer_to(found.kind);
    return {std::make_unique<host::UnavailableDrive>(answer.error), answer.present, {notice_of(found)}};
}

}  // namespace pc::windows
