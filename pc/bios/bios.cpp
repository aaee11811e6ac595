/*
 * Answers the video mode and row count requests from the state of the text screen model.
 */
#include "pc/bios/bios.h"

namespace pc::inline bios {

VideoModeInfo Bios::get_video_mode() const {
    return {screen_.video_mode(), static_cast<uint8_t>(screen_.columns())};
}

std::optional<uint8_t> Bios::get_character_rows() const {
    if (adapter_ == VideoAdapter::Cga)
        return std::nullopt;
    // 25 rows give 24.
    return static_cast<uint8_t>(screen_.rows() - 1);
}

}  // namespace pc::bios
