#pragma once
// The card notices of a Linux host, in the terms of its FAT tools:
// mkfs.fat to format, fsck.fat to check and repair, fatlabel and mlabel
// to remove a volume label. A command names the partition's own device
// (/dev/sdb1) or, on an image, the volume's place (mkfs.fat --offset),
// never the whole card around a partition.

#include <string>

#include "pc/host/card_notices.h"

namespace pc::posix {

const host::CardNotices& linux_card_notices();

// Also for a mounted card's directory.
std::string no_free_space_notice(const std::string& path);

}  // namespace pc::posix
