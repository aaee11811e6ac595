/*
 * Hands the card's settings to the preloaded library as environment variables and reads back the
 * figure from its report file.
 */
#include "tests/support/slow_card.h"

#include <cstdlib>

#include "tests/support/host_file.h"
#include "tests/support/preload.h"

namespace support {

std::vector<std::string> SlowCard::environment() const {
    std::vector<std::string> strings = preload_environment(CARDPREP_SLOW_CARD_LIBRARY);
    // Resolved because the library compares this path with /proc/self/fd links.
    strings.insert(strings.end(), {"CARDPREP_SLOW_CARD=" + canonical_path(card),
                                   "CARDPREP_SLOW_CARD_BOUND=" + std::to_string(bound),
                                   "CARDPREP_SLOW_CARD_REPORT=" + report,
                                   std::string("CARDPREP_SLOW_CARD_NO_DIRECT=") + (no_direct ? "1" : "0")});
    return strings;
}

long long most_held(const std::string& report) {
    const std::string text = read_text(report);
    // No text gives -1, which keeps a missing report apart from a held 0.
    return text.empty() ? -1 : std::atoll(text.c_str());
}

}  // namespace support
