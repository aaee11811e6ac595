#pragma once
// A drive whose answers are watched for what the user should be told when
// the run meets it: a FAT volume found damaged in the middle of the run
// (clusters that two entries share, a broken chain), and a first write to
// an empty file that finds no room at all (SRAMPREP on a full card, which
// ends as a fill does, with status 0). Each notice is given once; the
// answers themselves pass through unchanged.

#include <functional>
#include <memory>
#include <string>

#include "pc/dos/drive.h"

namespace pc::host {

using NoticeSink = std::function<void(const std::string&)>;

struct WatchedNotices {
    std::string damaged;        // empty: not watched for
    std::string no_free_space;  // empty: not watched for
};

std::unique_ptr<Drive> watched_drive(std::unique_ptr<Drive> drive, WatchedNotices notices, NoticeSink sink);

}  // namespace pc::host
