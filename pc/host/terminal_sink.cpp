#include "pc/host/terminal_sink.h"

#include "pc/host/terminal.h"

namespace pc::host {

void FdTerminalSink::write(std::string_view frame) {
    // A terminal that has gone away takes no more frames; the run goes on.
    (void)write_all(fd_, frame);
}

}  // namespace pc::host
