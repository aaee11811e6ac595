/*
 * Reads and writes whole host files in binary mode, so that bytes pass unchanged; the byte
 * versions mirror the text ones.
 */
#include "tests/support/host_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace support {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace, which formatted reading would skip.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed open leaves the stream failed too, so this one check covers both steps.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void write_bytes(const std::string& path, std::span<const uint8_t> bytes) {
    write_text(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace support
