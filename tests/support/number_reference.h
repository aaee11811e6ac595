#pragma once
// The number item worked out the slow, exact way: a float's decimal
// expansion digit for digit with whole-number arithmetic, rounded to seven
// digits and written by the rules. The console layer's fast form is checked
// against it, by the tests and by the fuzz target.

#include <iosfwd>
#include <string>

namespace support {

// A decimal number: digits × 10^exponent, the digits without leading zeros.
struct Decimal {
    std::string digits;
    int exponent = 0;
    bool operator==(const Decimal&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Decimal& decimal);

// The exact value of a positive finite float.
Decimal exact_decimal(float magnitude);

// Seven significant digits: the eighth digit alone decides, 5 or more
// raises the seventh; then trailing zeros go into the exponent.
Decimal rounded_to_seven(Decimal exact);

// The item as the console shows it: sign position, magnitude, one space.
std::string reference_number_item(float value);

}  // namespace support
