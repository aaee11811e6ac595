/*
 * Builds a short text for a request, leaving out the fields still at their unset values.
 */
#include "pc/dos/request.h"

#include <cstdio>

namespace pc::inline dos {

std::string Request::describe() const {
    char head[16];
    // Codes above FFh carry a subfunction: 0x4400 gives "4400h", 0x40 gives "40h".
    std::snprintf(head, sizeof head, function > 0xFF ? "%04Xh" : "%02Xh", function);
    std::string text = head;
    if (drive >= 0)
        text += std::string(" drive ") + static_cast<char>('A' + drive);
    if (handle >= 0)
        text += " handle " + std::to_string(handle);
    if (!path.empty())
        text += " " + path;
    if (function == 0x40)
        text += " count " + std::to_string(count);
    return text;
}

}  // namespace pc::dos
