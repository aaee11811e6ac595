#pragma once
// Whole files on the host, read and written in one call: images, outputs
// of the programs, counts and modes that a run leaves in a file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// What the file at `path` holds; empty when it cannot be read.
std::string read_text(const std::string& path);
std::vector<uint8_t> read_bytes(const std::string& path);

// Replaces the file at `path` with `text`; throws when it cannot.
void write_text(const std::string& path, std::string_view text);
void write_bytes(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace support
