#pragma once
// The line on standard error after the usage screen: the screen speaks of
// DOS drives, so the line says how this host maps a card to one, with the
// path that the user gave where it names a card image, device or mount
// point. The screen itself stays as the program shows it.

#include <string>

namespace pc::posix {

// `argument`: what the user typed instead of a drive ("" for nothing).
std::string usage_notice(const std::string& argument, const std::string& program);

}  // namespace pc::posix
