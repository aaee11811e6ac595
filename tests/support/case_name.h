#pragma once
// The name generator of every parameterized test: each case is named after
// its `name` or `what`, or after what `name_of(case)` gives where the case
// type has one, made into a test name ("a card pulled out" becomes
// "ACardPulledOut": test names hold only letters, digits and '_').

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace support {

std::string test_name_of(std::string_view text);

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& tested) const {
        if constexpr (requires { name_of(tested.param); })
            return test_name_of(name_of(tested.param));
        else if constexpr (requires { tested.param.name; })
            return test_name_of(tested.param.name);
        else
            return test_name_of(tested.param.what);
    }
};

}  // namespace support
