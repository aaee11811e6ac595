#include "pc/posix/standard_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include "pc/posix/host_clock.h"

namespace pc::host {

namespace {

// Under DOS a pipe is a temporary file, so its bytes gather as a file's do.
bool is_file_or_pipe(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode));
}

}  // namespace

StandardOutput::StandardOutput(int fd) {
    if (is_null_device(fd)) {
        stream_ = std::make_unique<NulDevice>();
    } else if (is_file_or_pipe(fd)) {
        auto file = std::make_unique<BufferedFileStream>(fd, device_info_of(fd, false), coarse_now);
        file_ = file.get();
        stream_ = std::move(file);
    } else {
        stream_ = std::make_unique<FdStream>(fd, device_info_of(fd, false));
    }
}

void StandardOutput::flush() {
    if (file_)
        file_->flush();
}

}  // namespace pc::host
