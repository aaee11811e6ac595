#pragma once
// What the tests' preloaded libraries (write_stop_preload.cpp,
// slow_card_preload.cpp) share: the card whose path the environment names,
// where a descriptor of the program stands against it, and the library
// function that a wrapper hands the call on to. Only system calls and fixed
// buffers: they run inside the program's own write paths.

#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace support::preloaded {

// The card's path, as /proc/self/fd shows it: an image, a device or a
// mounted directory.
struct CardPath {
    char path[4096] = {};
    size_t length = 0;

    // Unset or too long: no card, and no descriptor is on it.
    void take(const char* value) {
        length = value ? std::strlen(value) : 0;
        if (length >= sizeof path)
            length = 0;
        std::memcpy(path, value ? value : "", length);
    }
};

enum class Place { Elsewhere, Card, OnCard };

// The card itself, a file under the directory that it names, or neither.
inline Place place_of(int fd, const CardPath& card) {
    if (card.length == 0)
        return Place::Elsewhere;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[sizeof card.path + 1];
    const ssize_t length = ::readlink(link, target, sizeof target);
    if (length < static_cast<ssize_t>(card.length) || std::memcmp(target, card.path, card.length) != 0)
        return Place::Elsewhere;
    if (static_cast<size_t>(length) == card.length)
        return Place::Card;
    return target[card.length] == '/' ? Place::OnCard : Place::Elsewhere;
}

// The function `name` of the libraries loaded after the preloaded one.
template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace support::preloaded
