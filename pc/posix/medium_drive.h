#pragma once
// The drive for one medium location: a directory drive, a FAT drive on an
// image file or block device, or an unavailable drive that tells why.

#include "pc/dos/dos_clock.h"
#include "pc/host/host_media.h"

namespace pc::posix {

// - a directory: a directory drive (offset and partition do not apply) when
//   it is the root of a mounted file system other than the system's and
//   none of the system's own (mounted_file_system.h), with a notice when it
//   is no FAT file system; any other directory has no card in it, "not ready";
// - a regular file or block device: a FAT drive from `offset`, or from the
//   start of MBR partition `partition` found at `offset`, reaching into no
//   other partition that the card lists (pc/host/volume_extent.h); a medium
//   that the host opens for reading only is write-protected; a path without
//   a FAT volume, or a card whose partitions overlap, answers "unknown
//   media" at its first request (pc/host/fat_card_drive.h);
// - a path that is missing or cannot be opened: no card, "not ready";
//   one that this user lacks the permission to open: write-protected;
// - a block device that the host holds (mounted), a card mounted through
//   FUSE (card_mounts.h), or a card whose lock another process holds
//   (card_file.h): a sharing violation;
// - anything else (a pipe, a character device), or a missing partition:
//   unknown media.
// Each of the unusable ones is a finding (medium_finding.h), which decides
// what DOS hears and words the notice.
// A location of an mtools mapping has no card unless it holds a FAT volume
// where it says, and a directory is none.
// `later` hears the notices of what the run meets on the card (pc/host/watched_drive.h).
host::MediumDrive open_medium_drive(const host::MediumLocation& location, host::Mapping mapping, const DosClock& clock,
                                    const host::NoticeSink& later = {});

}  // namespace pc::posix
