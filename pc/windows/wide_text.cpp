/*
 * Both directions call the converter twice: without a buffer to learn the length, then to fill a
 * string of exactly that size.
 */
#include "pc/windows/wide_text.h"

#include <windows.h>

namespace pc::windows {

std::wstring wide(std::string_view utf8_text) {
    // The converter treats a length of zero as an error, so empty text is answered here.
    if (utf8_text.empty())
        return {};
    // With an explicit length the view needs no terminator, and none is counted in the result.
    const int length = static_cast<int>(utf8_text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8_text.data(), length, nullptr, 0);
    std::wstring text(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8_text.data(), length, text.data(), needed);
    return text;
}

std::string utf8(std::wstring_view text) {
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}

}  // namespace pc::windows
