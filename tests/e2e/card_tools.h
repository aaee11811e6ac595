#pragma once
// Card images for the end-to-end tests, made and read with the tools Linux
// users of DOS media have: mkfs.fat, fsck.fat and mtools.

#include <string>
#include <vector>

namespace e2e {

struct Command {
    int status = -1;
    std::string output;  // standard output and standard error
};

// Runs `command` through the shell.
Command shell(const std::string& command);

bool have_tool(const std::string& name);

// A directory that is removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string shell_quoted(const std::string& text);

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
Command check_volume(const std::string& image);
std::string read_bytes(const std::string& path);

}  // namespace e2e
