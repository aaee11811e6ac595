#include "pc/host/notice_board.h"

#include "pc/host/notice_text.h"

namespace pc::host {

void NoticeBoard::post(const std::string& text) {
    if (timing_ == Timing::AfterTheRun)
        held_.push_back(text);
    else
        print(text);
}

void NoticeBoard::run_ended() {
    timing_ = Timing::AsTheyArise;
    for (const std::string& text : held_)
        print(text);
    held_.clear();
}

// A standard error that fails loses the notice, and nothing else.
void NoticeBoard::print(const std::string& text) {
    const std::string line = printable(text) + "\n";
    (void)standard_error_.write(std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
}

}  // namespace pc::host
