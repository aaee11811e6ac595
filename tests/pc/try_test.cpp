/*
 * Checks TRY, which yields the value of a result or returns its error from the function around it.
 * The methods of Steps pair a tried IoResult or IoStatus with a function returning either kind,
 * and count in ran what happens after the TRY. The remaining tests cover move-only values and
 * repeated evaluation.
 */
#include "pc/base/io_error.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using pc::DosError;
using pc::IoError;
using pc::IoResult;
using pc::IoStatus;

const IoError denied = IoError::dos(DosError::AccessDenied);

IoResult<int> number(bool fails) {
    if (fails)
        return pc::unexpected(denied);
    return 7;
}

IoStatus status(bool fails) {
    if (fails)
        return pc::unexpected(denied);
    return pc::Done{};
}

// The steps after a failed one do not run.
struct Steps {
    int ran = 0;

    IoResult<int> doubled(bool fails) {
        const int value = TRY(number(fails)) * 2;
        ++ran;
        return value;
    }
    IoStatus checked(bool fails) {
        TRY(status(fails));
        ++ran;
        return pc::Done{};
    }
    IoResult<int> checked_then_number(bool fails) {
        TRY(status(fails));
        ++ran;
        return 1;
    }
    IoStatus number_then_checked(bool fails) {
        ran += TRY(number(fails));
        return pc::Done{};
    }
};

TEST(Try, GivesTheValueAndGoesOn) {
    Steps steps;
    EXPECT_EQ(*steps.doubled(false), 14);
    EXPECT_TRUE(steps.checked(false).ok());
    EXPECT_EQ(*steps.checked_then_number(false), 1);
    EXPECT_TRUE(steps.number_then_checked(false).ok());
    // The first three calls add 1 each and number_then_checked adds the value 7, which makes 10.
    EXPECT_EQ(steps.ran, 10);
}

TEST(Try, ReturnsTheErrorIntoEitherKindOfResult) {
    Steps steps;
    EXPECT_EQ(steps.doubled(true).error(), denied);
    EXPECT_EQ(steps.checked(true).error(), denied);
    EXPECT_EQ(steps.checked_then_number(true).error(), denied);
    EXPECT_EQ(steps.number_then_checked(true).error(), denied);
    EXPECT_EQ(steps.ran, 0);
}

IoResult<std::unique_ptr<int>> boxed(int value) { return std::make_unique<int>(value); }

IoResult<int> unboxed(int value) {
    // A unique_ptr has no copy constructor, so this line compiles only if TRY moves the value out.
    std::unique_ptr<int> box = TRY(boxed(value));
    return *box;
}

TEST(Try, MovesAValueThatCannotBeCopied) { EXPECT_EQ(*unboxed(5), 5); }

TEST(Try, EvaluatesItsExpressionOnce) {
    int calls = 0;
    auto counted = [&]() -> IoResult<int> {
        ++calls;
        return 3;
    };
    // Two uses must also fit in one expression. If TRY evaluated its argument once to test it and
    // again to take the value, calls would exceed 2.
    auto twice = [&]() -> IoResult<int> { return TRY(counted()) + TRY(counted()); };
    EXPECT_EQ(*twice(), 6);
    EXPECT_EQ(calls, 2);
}

}  // namespace
