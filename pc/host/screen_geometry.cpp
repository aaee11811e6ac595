#include "pc/host/screen_geometry.h"

#include <algorithm>
#include <sys/ioctl.h>

namespace pc::host {

std::optional<ScreenGeometry> terminal_size(int fd) {
    struct winsize size {};
    if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return std::nullopt;
    return ScreenGeometry{size.ws_col, size.ws_row};
}

ScreenGeometry screen_geometry(std::span<const std::optional<ScreenGeometry>> candidates) {
    for (const std::optional<ScreenGeometry>& candidate : candidates) {
        if (candidate)
            return {std::clamp(candidate->columns, 1, 255), std::clamp(candidate->rows, 2, 256)};
    }
    return {};
}

}  // namespace pc::host
