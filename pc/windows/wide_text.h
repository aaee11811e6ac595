#pragma once
// Text between the program's UTF-8 and the UTF-16 that the Win32 API takes
// and gives: paths, the environment, the console's characters.

#include <string>
#include <string_view>

namespace pc::windows {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view text);

}  // namespace pc::windows
