#pragma once
// The drive for a location that DOSDRIVE_ names on Windows:
// - a directory: a directory drive (offset and partition do not apply);
// - a file: a FAT drive on the card image from `offset`, or from the start
//   of MBR partition `partition` found at `offset` (card_file.h); a file
//   that opens for reading only is write-protected; a path without a FAT
//   volume answers "unknown media" at its first request;
// - a path that is missing or cannot be opened: no card, "not ready"; one
//   that this user may not open: write-protected;
// - a card image that another run or program holds: a sharing violation.
// Mtools descriptions are no part of Windows: its drives are the system's.

#include "pc/dos/dos_clock.h"
#include "pc/host/host_media.h"

namespace pc::windows {

host::MediumDrive open_medium_drive(const host::MediumLocation& location, const DosClock& clock,
                                    const host::NoticeSink& later = {});

}  // namespace pc::windows
