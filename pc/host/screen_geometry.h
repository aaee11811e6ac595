#pragma once
// The size of the PC's text screen on the host: that of the terminal the
// program runs in, or 80 x 25 when it runs in none.

#include <optional>
#include <span>

namespace pc::host {

struct ScreenGeometry {
    int columns = 80;
    int rows = 25;
    bool operator==(const ScreenGeometry&) const = default;
};

// The first size that is known, in the order given, brought into what the
// BIOS can report (1 to 255 columns, 2 to 256 rows: the text window needs
// a row above the last); 80 x 25 when none is known.
ScreenGeometry screen_geometry(std::span<const std::optional<ScreenGeometry>> candidates);

}  // namespace pc::host
