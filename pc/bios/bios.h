#pragma once
// The PC BIOS video services (interrupt 10h) and the text display memory,
// over the text screen model.

#include <cstdint>
#include <optional>

#include "pc/bios/text_screen.h"

namespace pc::inline bios {

struct VideoModeInfo {
    uint8_t mode;
    uint8_t columns;
};

struct CursorInfo {
    Position position;
    CursorShape shape;
};

enum class VideoAdapter : uint8_t { Cga, Ega, Vga };

class Bios {
public:
    Bios(TextScreen& screen, VideoAdapter adapter) : screen_(screen), adapter_(adapter) {}

    // 0Fh
    VideoModeInfo get_video_mode() const;
    // 1130h: the number of rows less one, from the EGA/VGA character
    // information; nothing on adapters that have none.
    std::optional<uint8_t> get_character_rows() const;
    // 01h, 02h, 03h
    void set_cursor_shape(CursorShape shape) { screen_.set_cursor_shape(shape); }
    void set_cursor_position(Position position) { screen_.set_cursor(position); }
    CursorInfo get_cursor() const { return {screen_.cursor(), screen_.cursor_shape()}; }
    // 06h
    void scroll_up(int lines, uint8_t attr, Position top_left, Position bottom_right) {
        screen_.scroll_up(top_left.row, top_left.col, bottom_right.row, bottom_right.col, lines, attr);
    }
    // A store into the text display memory of the active adapter.
    void store_cell(Position position, Cell cell) { screen_.write_cell(position.row, position.col, cell); }

private:
    TextScreen& screen_;
    VideoAdapter adapter_;
};

}  // namespace pc::bios
