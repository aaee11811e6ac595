#pragma once
// The keyboard behind DOS function 0Ch (discard waiting keystrokes, then read
// one without echo), and the processor's busy count-down that comes before it.

#include <cstdint>

namespace pc::inline bios {

class Keyboard {
public:
    virtual ~Keyboard() = default;
    virtual void discard_waiting() = 0;
    // Waits for one key and consumes it.
    virtual uint8_t read_key() = 0;
};

class Cpu {
public:
    virtual ~Cpu() = default;
    // An empty loop of `steps` iterations; how long it takes is the machine's.
    virtual void count_down(uint32_t steps) = 0;
};

}  // namespace pc::bios
