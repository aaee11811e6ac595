#include "pc/host/terminal_sink.h"

#include "pc/host/terminal.h"
#include "pc/host/terminal_session.h"

namespace pc::host {

void FdTerminalSink::write(std::string_view frame) {
    TerminalSession::screen_written();
    TerminalSession::frame_begins();
    // A terminal that has gone away takes no more frames; the run goes on.
    (void)write_all(fd_, frame);
    TerminalSession::frame_ends();
}

}  // namespace pc::host
