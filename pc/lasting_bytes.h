#pragma once
// Bytes that stay where they lie, unchanged, for the whole run: constants
// of the program in static storage, noted by whoever hands them on (the
// fill's block of spaces). A device that holds writes back keeps where
// such bytes lie instead of a copy of them (write_behind_device.h).
//
// Noted and asked on the run's own thread only.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace pc::lasting {

namespace detail {

inline constexpr size_t most_noted = 8;

struct Noted {
    std::array<std::span<const uint8_t>, most_noted> spans{};
    size_t count = 0;
};

inline Noted noted;

inline bool within(std::span<const uint8_t> outer, std::span<const uint8_t> inner) {
    return std::less_equal<>{}(outer.data(), inner.data()) &&
           std::less_equal<>{}(inner.data() + inner.size(), outer.data() + outer.size());
}

}  // namespace detail

// Whether `bytes` lie wholly within bytes noted as lasting.
inline bool holds(std::span<const uint8_t> bytes) {
    const detail::Noted& noted = detail::noted;
    return std::any_of(noted.spans.begin(), noted.spans.begin() + static_cast<std::ptrdiff_t>(noted.count),
                       [bytes](std::span<const uint8_t> span) { return detail::within(span, bytes); });
}

// `constant` must be a constant in static storage; beyond the few kept,
// bytes are simply not taken for lasting.
inline void note(std::span<const uint8_t> constant) {
    detail::Noted& noted = detail::noted;
    if (holds(constant) || noted.count == detail::most_noted)
        return;
    noted.spans[noted.count++] = constant;
}

}  // namespace pc::lasting
