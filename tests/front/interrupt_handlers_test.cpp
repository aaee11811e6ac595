// The program's own handlers of the divide-fault and overflow vectors.

#include <gtest/gtest.h>

#include "tests/front/test_program.h"

namespace {

TEST(InterruptHandlers, ProcessorFaultsBecomeTheirFailures) {
    struct Case {
        uint8_t vector;
        int failure;
        const char* text;
    };
    for (const Case c :
         {Case{pc::vector::DivideFault, 11, "Division by zero"}, Case{pc::vector::Overflow, 6, "Overflow"}}) {
        pc::sim::SimPc pc;
        pc.output = pc::sim::Target::File;
        pc::sim::SimPc* machine = &pc;
        // The fault is raised through the vector while the program runs, so the installed handler
        // has to turn it into the exit status; an orderly end would give 0.
        const auto status =
            testprog::run(pc, [machine, c](front::Runtime&) { machine->dos().vector_of(c.vector)->fault(); });
        EXPECT_EQ(status, c.failure);
        // Only the start is compared: for "Overflow" that is CR, LF and 8 letters, 10 bytes.
        EXPECT_EQ(pc.output_bytes().substr(0, 2 + std::string(c.text).size()), "\r\n" + std::string(c.text));
        EXPECT_TRUE(pc.vectors_restored());
    }
}

}  // namespace
