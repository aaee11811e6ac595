/*
 * Loops over WriteFile, because one call takes only a DWORD count and may accept fewer bytes than
 * it was asked for.
 */
#include "pc/windows/owned_handle.h"

#include <algorithm>

namespace pc::windows {

size_t write_fully(HANDLE handle, std::span<const uint8_t> data) {
    constexpr size_t largest_write = 1u << 30;
    size_t done = 0;
    while (done < data.size()) {
        const DWORD asked = static_cast<DWORD>(std::min(data.size() - done, largest_write));
        DWORD put = 0;
        // A call that succeeds with nothing written must also end the loop, or it would spin
        // forever.
        if (!WriteFile(handle, data.data() + done, asked, &put, nullptr) || put == 0)
            break;
        done += put;
    }
    return done;
}

}  // namespace pc::windows
