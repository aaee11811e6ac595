// The floor of a fill: BYTES of spaces written from memory into FILE from
// OFFSET on, in 1 MiB pwrites, then fdatasync. No program that writes the
// same bytes through a file system on the card can go faster; scripts/bench
// measures the fill against it.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: floor_writer FILE OFFSET BYTES\n");
        return 2;
    }
    const int fd = open(argv[1], O_WRONLY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    const off_t offset = std::strtoll(argv[2], nullptr, 10);
    const off_t bytes = std::strtoll(argv[3], nullptr, 10);
    const std::vector<char> spaces(1024 * 1024, ' ');
    for (off_t done = 0; done < bytes;) {
        const size_t size = static_cast<size_t>(std::min<off_t>(bytes - done, static_cast<off_t>(spaces.size())));
        const ssize_t n = pwrite(fd, spaces.data(), size, offset + done);
        if (n <= 0) {
            std::perror("pwrite");
            return 1;
        }
        done += n;
    }
    return fdatasync(fd) == 0 && close(fd) == 0 ? 0 : 1;
}
