/*
 * The first candidate with a value wins even when out of range: 300 x 1 becomes 255 x 2.
 */
#include "pc/host/screen_geometry.h"

#include <algorithm>

namespace pc::host {

ScreenGeometry screen_geometry(std::span<const std::optional<ScreenGeometry>> candidates) {
    for (const std::optional<ScreenGeometry>& candidate : candidates) {
        if (candidate)
            return {std::clamp(candidate->columns, 1, 255), std::clamp(candidate->rows, 2, 256)};
    }
    return {};
}

}  // namespace pc::host
