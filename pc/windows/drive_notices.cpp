/*
 * Words the messages that tell the user why a drive cannot be used and what to do about it. The
 * functions only build strings from their arguments; the callers choose the notice and decide when
 * it is shown.
 */
#include "pc/windows/drive_notices.h"

namespace pc::windows {

namespace {

// Expects 0 to 25: 0 gives "A" and 4 gives "E".
std::string letter(int drive) { return std::string(1, static_cast<char>('A' + drive)); }

std::string why_not_opened(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "no such file or directory";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return "not a valid Windows path";
    default:
        // An error without wording of its own keeps its number, so that the user can still look it
        // up.
        return "Windows error " + std::to_string(error);
    }
}

}  // namespace

// For drive 4 the advice names DOSDRIVE_E and ends with a complete setting to copy,
// `DOSDRIVE_E=C:\cards\card.img`.
std::string no_such_drive_notice(int drive, const std::string& program) {
    const std::string variable = "DOSDRIVE_" + letter(drive);
    return letter(drive) + ": is no drive of this PC: put the card into its reader and give the reader's "
                           "letter, or set " + variable + " to a card image file or a directory, such as " +
           variable + "=C:\\cards\\card.img, and run " + program + " again";
}

std::string no_card_notice(const std::string& path) {
    return path + " has no card in it: put the card into the reader and run again";
}

std::string in_use_notice(const std::string& path) {
    return path + " is in use by another program (another run, or a program that has the file open); "
                  "let that end first";
}

std::string no_permission_notice(const std::string& path) {
    return path + ": this user may not open it (access denied): run as an administrator, or give this user "
                  "the right to change it (the file's Properties, Security)";
}

std::string read_only_notice(const std::string& path) {
    return path + " opens for reading only (the read-only attribute, or a write-protected card), so the run "
                  "meets a write-protected card: clear the attribute with attrib -r, or slide the card's lock "
                  "switch back";
}

std::string cannot_open_notice(const std::string& path, DWORD error) {
    return path + ": " + why_not_opened(error) + " (no card in the drive)";
}

// Built when a directory drive is made, before anyone knows whether space will run out, so the
// text must not depend on the run.
std::string no_free_space_notice(const std::string& path) {
    return path + " had no free space, so DATA.FIL is empty: delete other files from the card, or format it, "
                  "and run again";
}

}  // namespace pc::windows
