#pragma once
// Text that stays in place, unchanged, for the whole run: a constant of the
// program. The data file channel hands a whole buffer of it to DOS from
// where it lies, instead of copying it into the buffer first (a fill's CPU
// is 1.05x with the copy).

#include <array>
#include <cstddef>
#include <string_view>

namespace front {

class ConstantText {
public:
    // Only a constant in static storage makes one: the address must be a
    // constant expression.
    template <size_t N>
    consteval explicit ConstantText(const std::array<char, N>& constant) : text_(constant.data(), N) {}

    std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

}  // namespace front
