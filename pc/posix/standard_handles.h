#pragma once
// Standard handles that the caller left closed (a job started with ">&-",
// as cron or a service manager may) are opened on /dev/null, as daemons
// do, before the run opens anything: otherwise the first file opened, a
// card image, would take the number of standard output or standard error,
// and the program's text would land on the card.

namespace pc::host {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. False
// when /dev/null cannot be opened: then nothing else may be opened safely.
bool open_closed_standard_handles();

}  // namespace pc::host
