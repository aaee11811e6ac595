#pragma once
// Card images for the end-to-end tests, made and read with the tools Linux
// users of DOS media have: mkfs.fat, fsck.fat and mtools.

#include <string>
#include <vector>

#include "tests/support/shell.h"

namespace e2e {

// `mkfs.fat -C` options: "-F 12 -s 1" and the size in KiB.
void make_image(const std::string& image, const std::string& mkfs_options, int kib);

// mcopy of `contents` to ::/NAME (and a directory path "DIR/NAME").
void put_file(const std::string& image, const std::string& name, const std::string& contents);
std::string read_file(const std::string& image, const std::string& name);
// The size mdir shows for a file, -1 when it is not there.
long file_size(const std::string& image, const std::string& name);
// "bytes free" from mdir.
long bytes_free(const std::string& image);
// fsck.fat -n: its exit status 0 and no complaint.
support::ShellResult check_volume(const std::string& image);

// Whether mkfs.fat, fsck.fat and mtools' mmd are there.
bool have_card_tools();
// A card with a user's files: CONFIG.TXT, NOTES.TXT and LOGS/OLD.LOG, and
// an old DATA.FIL of 200 KiB when `old_data_file`.
void make_card_with_files(const std::string& image, const std::string& mkfs_options, int kib, bool old_data_file);
// What a run that ended early leaves: a card that fsck.fat finds clean,
// every byte and file but DATA.FIL's as `before`, and in DATA.FIL only
// whole blocks of spaces.
void expect_a_clean_end(const std::string& image, const std::vector<uint8_t>& before);

}  // namespace e2e
