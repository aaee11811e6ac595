/*
 * Holds a console control handler for the object's lifetime; its TRUE ends the handling of both
 * break events there.
 */
#include "pc/windows/break_keys.h"

#include <windows.h>

namespace pc::windows {

namespace {

BOOL WINAPI take_break_keys(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

BreakKeysIgnored::BreakKeysIgnored() { SetConsoleCtrlHandler(take_break_keys, TRUE); }

BreakKeysIgnored::~BreakKeysIgnored() { SetConsoleCtrlHandler(take_break_keys, FALSE); }

}  // namespace pc::windows
