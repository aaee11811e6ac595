/*
 * Builds a one-line hint whose example mapping uses the typed argument, quoted for the shell, when
 * it exists on the host, and card.img otherwise.
 */
#include "pc/posix/usage_notice.h"

#include <sys/stat.h>

#include "pc/posix/shell_word.h"

namespace pc::posix {

namespace {

// stat follows symbolic links, so a link to an image or device counts too.
bool names_a_card(const std::string& argument) {
    struct stat status {};
    return !argument.empty() && stat(argument.c_str(), &status) == 0 &&
           (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode) || S_ISDIR(status.st_mode));
}

}  // namespace

std::string usage_notice(const std::string& argument, const std::string& program) {
    const std::string card = names_a_card(argument) ? shell_word(argument) : "card.img";
    return "to prepare a card, map a drive letter to its image file, device or mount point and name the letter: "
           "DOSDRIVE_E=" + card + " " + program + " E: (see man " + program + ")";
}

}  // namespace pc::posix
