#pragma once
// A slow, exact reference for the number item of the console layer: the
// value's decimal expansion worked out digit by digit with whole-number
// arithmetic, then rounded and written by the rules, for checking the
// fast form against it.

#include <string>

namespace reliability {

std::string reference_number_item(float value);

}  // namespace reliability
