#pragma once
// The two usage screens, line by line, as the user must see them.

#include <string>
#include <vector>

namespace usage_screens {

// The Linux programs' line on standard error after the screen, naming
// `card` (what the user typed, where it is a card) in its example.
inline std::string linux_notice(const std::string& program, const std::string& card = "card.img") {
    return "to prepare a card, map a drive letter to its image file, device or mount point and name the letter: "
           "DOSDRIVE_E=" + card + " " + program + " E: (see man " + program + ")";
}

// The exit status after a usage screen: nothing was prepared, so it is not
// the 0 of a card made ready.
inline constexpr int exit_status = 2;

inline const std::vector<std::string> sramprep = {
    "The purpose of SRAMPREP.EXE is to fill the RAM Card Memory with",
    "a DOS file which will be overwritten with data when the RAM Card",
    "Memory is subsequently used for data collection in a QUILLON computer.",
    "",
    "Usage is SRAMPREP x: where x is the drive letter of a PCMCIA Card Memory",
    "For example:  SRAMPREP E:",
    "",
    "Only use with a RAM Card Memory, or your hard disk will be filled! ",
    "",
    "Before using this routine format the RAM Card Memory, but do NOT",
    "add a volume label when requested, just press return.",
};

inline const std::vector<std::string> hardprep = {
    "The purpose of HARDPREP.EXE is to put an empty DOS file on to a PCMCIA-ATA",
    "hard disk or +5V flash card. The file will be expanded as data is written",
    "to the disk in a QUILLON based data logger module.",
    "",
    "Usage is HARDPREP x: where x is the drive letter of a PCMCIA-ATA hard disk",
    "or +5V flash card. For example:  HARDPREP E:",
    "",
    "There is a different file SRAMPREP.EXE for RAM Card Memory.",
    "",
    "Before using this routine format the disk, but do NOT",
    "add a volume label when requested, just press return.",
};

// The screen as a redirected standard output receives it.
inline std::string as_stream(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

}  // namespace usage_screens
