#pragma once
// The notices of this face's drives, in Windows' terms: a letter with no
// drive, a reader with no card, a card in use by another program, one that
// this user may not open, one that opens for reading only, a full
// directory drive, and what a card image holds. They name Windows' own
// tools (File Explorer's Format, format, label, chkdsk), which work on a
// drive letter: the card reader's, which a DOSDRIVE_ letter is not.

#include <windows.h>

#include <string>

#include "pc/host/card_notices.h"

namespace pc::windows {

// `drive`: 0 = A:; `program`: the command, as the user typed it.
std::string no_such_drive_notice(int drive, const std::string& program);
std::string no_card_notice(const std::string& path);
std::string in_use_notice(const std::string& path);
std::string no_permission_notice(const std::string& path);
std::string read_only_notice(const std::string& path);
// `error`: why the path could not be opened, other than the above.
std::string cannot_open_notice(const std::string& path, DWORD error);
std::string no_free_space_notice(const std::string& path);
const host::CardNotices& windows_card_notices();

}  // namespace pc::windows
