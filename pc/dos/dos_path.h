#pragma once
// DOS path rules: drive prefixes, 8.3 names, and the resolution of a path
// against a drive's current directory.

#include <optional>
#include <string>
#include <string_view>

#include "pc/dos/drive.h"
#include "pc/base/dos_error.h"
#include "pc/base/expected.h"

namespace pc::inline dos {

// "data.fil" -> "DATA.FIL"; nothing when the name is not a valid 8.3 name.
std::optional<std::string> normalize_8_3(std::string_view name);

// The 11-byte directory form: "DATA    FIL".
std::string to_fcb_name(std::string_view normalized_name);

struct ResolvedPath {
    int drive = 0;  // 0 = A:
    DosPath path;   // from the root
    bool operator==(const ResolvedPath&) const = default;
};

// Resolves `path` ("E:\DIR\DATA.FIL", "E:DATA.FIL", "\X", "X") for a machine
// whose default drive is `default_drive`, asking `current_directory` for a
// drive's current directory (DOS's form, without drive and leading '\').
// A bad name in a directory is path not found; a bad last name is file not found.
template <class CurrentDirectory>
Expected<ResolvedPath, DosError> resolve_path(std::string_view path, int default_drive,
                                              CurrentDirectory&& current_directory);

// Splits a current-directory text ("CARDS\LOG") into its names.
DosPath split_directory(std::string_view directory);

template <class CurrentDirectory>
Expected<ResolvedPath, DosError> resolve_path(std::string_view path, int default_drive,
                                              CurrentDirectory&& current_directory) {
    int drive = default_drive;
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = path[0];
        if (letter >= 'a' && letter <= 'z')
            drive = letter - 'a';
        else if (letter >= 'A' && letter <= 'Z')
            drive = letter - 'A';
        else
            return unexpected(DosError::PathNotFound);
        path.remove_prefix(2);
    }
    ResolvedPath resolved{drive, {}};
    if (path.empty())
        return unexpected(DosError::FileNotFound);
    if (path.front() == '\\' || path.front() == '/') {
        path.remove_prefix(1);
    } else {
        std::optional<std::string> current = current_directory(drive);
        if (!current)
            return unexpected(DosError::PathNotFound);
        resolved.path = split_directory(*current);
    }
    while (!path.empty()) {
        const size_t end = path.find_first_of("\\/");
        const std::string_view part = path.substr(0, end);
        const bool last = end == std::string_view::npos;
        path = last ? std::string_view{} : path.substr(end + 1);
        if (part == ".")
            continue;
        if (part == "..") {
            if (resolved.path.empty())
                return unexpected(DosError::PathNotFound);
            resolved.path.pop_back();
            continue;
        }
        std::optional<std::string> name = normalize_8_3(part);
        if (!name)
            return unexpected(last ? DosError::FileNotFound : DosError::PathNotFound);
        resolved.path.push_back(std::move(*name));
    }
    if (resolved.path.empty())
        return unexpected(DosError::FileNotFound);
    return resolved;
}

}  // namespace pc::dos
