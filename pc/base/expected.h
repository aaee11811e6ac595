#pragma once
// A value or an error, for the services that answer as DOS does: with a
// result, or with an error code and no result.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <variant>

namespace pc::inline base {

template <class E>
struct Unexpected {
    E error;
};

template <class E>
Unexpected<E> unexpected(E error) { return {std::move(error)}; }

namespace detail {

// The value or the error, as a variant.
template <class T, class E, bool Plain = std::is_trivially_copyable_v<T> && std::is_trivially_copyable_v<E>>
class ExpectedState {
public:
    ExpectedState(std::in_place_index_t<0>, T value) : state_(std::in_place_index<0>, std::move(value)) {}
    ExpectedState(std::in_place_index_t<1>, E error) : state_(std::in_place_index<1>, std::move(error)) {}
    bool ok() const { return state_.index() == 0; }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    const E& error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// Plain values and errors share bytes that are always set whole, which
// the compiler keeps in registers and copies whole: the results of the
// sector path pass through many calls (a fill's CPU is 1.26x without it).
template <class T, class E>
class ExpectedState<T, E, true> {
public:
    ExpectedState(std::in_place_index_t<0>, T value) : ok_(1) { store(value); }
    ExpectedState(std::in_place_index_t<1>, E error) : ok_(0) { store(error); }
    bool ok() const { return ok_ != 0; }
    T& value() { return *std::launder(reinterpret_cast<T*>(bytes_)); }
    const T& value() const { return *std::launder(reinterpret_cast<const T*>(bytes_)); }
    const E& error() const { return *std::launder(reinterpret_cast<const E*>(bytes_)); }

private:
    static constexpr size_t word_count = (std::max(sizeof(T), sizeof(E)) + 7) / 8;

    // Through whole words, so that the bytes are stored as such.
    template <class V>
    void store(const V& part) {
        std::array<uint64_t, word_count> words{};
        std::memcpy(words.data(), &part, sizeof part);
        std::memcpy(bytes_, words.data(), sizeof bytes_);
    }

    alignas(T) alignas(E) alignas(uint64_t) std::byte bytes_[word_count * 8];
    uint32_t ok_;
};

}  // namespace detail

template <class T, class E>
class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return state_.ok(); }
    explicit operator bool() const { return ok(); }

    T& value() { assert(ok()); return state_.value(); }
    const T& value() const { assert(ok()); return state_.value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const { assert(!ok()); return state_.error(); }

private:
    detail::ExpectedState<T, E> state_;
};

// For services that answer with success or an error and nothing else.
struct Done {
    bool operator==(const Done&) const = default;
};

template <class E>
using Status = Expected<Done, E>;

}  // namespace pc::base

// The value of an Expected, or a return of its error from the enclosing
// function, which may answer with a value or with a Status. A statement
// expression (a GNU extension both GCC and clang take) lets the value
// stand inside a larger expression.
#define TRY(expression)                                      \
    ({                                                       \
        auto try_result_ = (expression);                     \
        if (!try_result_.ok()) [[unlikely]]                  \
            return ::pc::unexpected(try_result_.error());    \
        std::move(try_result_.value());                      \
    })
