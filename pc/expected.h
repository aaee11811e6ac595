#pragma once
// A value or an error, for the services that answer as DOS does: with a
// result, or with an error code and no result.

#include <cassert>
#include <utility>
#include <variant>

namespace pc {

template <class E>
struct Unexpected {
    E error;
};

template <class E>
Unexpected<E> unexpected(E error) { return {std::move(error)}; }

template <class T, class E>
class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { assert(ok()); return std::get<0>(state_); }
    const T& value() const { assert(ok()); return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const { assert(!ok()); return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// For services that answer with success or an error and nothing else.
struct Done {
    bool operator==(const Done&) const = default;
};

template <class E>
using Status = Expected<Done, E>;

}  // namespace pc
