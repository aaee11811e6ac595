#pragma once
// The device nodes that the kernel made for a whole disk's partitions, as
// /sys/dev/block lists them, so that a notice can name /dev/sdb1 rather
// than a place inside /dev/sdb.

#include <string>
#include <vector>

#include "pc/host/card_notices.h"

namespace pc::posix {

// None for a path that is no whole disk, or whose partitions have no node.
std::vector<host::PartitionDevice> partition_devices(const std::string& disk);

}  // namespace pc::posix
