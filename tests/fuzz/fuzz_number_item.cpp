// The number item of every single-precision value, and of the value one up
// after it, against the slow exact reference.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "front/number_item.h"
#include "tests/support/number_reference.h"

namespace {

void expect_reference(float value, front::NumberItemBuffer& buffer) {
    const std::string fast(front::number_item(value, buffer));
    const std::string exact = support::reference_number_item(value);
    if (fast != exact) {
        std::fprintf(stderr, "%a: \"%s\", the reference \"%s\"\n", static_cast<double>(value), fast.c_str(),
                     exact.c_str());
        std::abort();
    }
}

}  // namespace

// The value, then the value one up in the same buffer, as the fill counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size != sizeof(float))
        return 0;
    float value = 0;
    std::memcpy(&value, data, sizeof value);
    front::NumberItemBuffer buffer;
    expect_reference(value, buffer);
    expect_reference(value + 1.0f, buffer);
    return 0;
}
