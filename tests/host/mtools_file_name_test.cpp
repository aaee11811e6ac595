// File names of mtools drives expanded as the shell that mtools calls
// expands them (the same names run through mdir in
// tests/e2e/mtools_oracle_test.cpp).

#include "pc/posix/mtools_file_name.h"

#include <gtest/gtest.h>

#include "pc/posix/home_directory.h"

namespace pc::host {
namespace {

const std::vector<std::string> environment = {"HOME=/home/u", "CARDS=/srv/cards", "EMPTY=", "SPACED=a  b",
                                              "STAR=*.img"};

TEST(MtoolsFileName, TildeAndVariablesExpandAsTheShellDoes) {
    const std::optional<std::string> root = posix::home_of_user("root");
    ASSERT_TRUE(root);
    const struct {
        const char* written;
        std::string expected;
    } cases[] = {
        {"/dev/sdb1", "/dev/sdb1"},
        {"/my  card/a.img", "/my  card/a.img"},  // nothing for the shell: taken as it is
        {"~/card.img", "/home/u/card.img"},
        {"~", "/home/u"},
        {"~root/card.img", *root + "/card.img"},
        {"~nosuchuser/x", "~nosuchuser/x"},
        {"/x/~/y", "/x/~/y"},
        {"$CARDS/e.img", "/srv/cards/e.img"},
        {"${CARDS}/e.img", "/srv/cards/e.img"},
        {"$CARDS$EMPTY/e.img", "/srv/cards/e.img"},
        {"$UNSET/e.img", "/e.img"},
        {"$UNSET", ""},
        {"/cards/$SPACED", "/cards/a b"},
        {"$HOME/my  card", "/home/u/my card"},  // the shell's words, joined by one space
        {"/price$/{a}.img", "/price$/{a}.img"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const MtoolsFileName name = posix::expand_mtools_file_name(c.written, environment);
        EXPECT_EQ(name.unusable, "");
        EXPECT_EQ(name.path, c.expected);
    }
}

// What the shell would make more of is not guessed at.
TEST(MtoolsFileName, WhatNeedsMoreOfTheShellIsUnusable) {
    for (const char* written : {"$HOME/*.img", "$HOME/c?rd.img", "$HOME/[c]ard.img", "$HOME/$(echo card)",
                                "$HOME/`echo card`", "$HOME/card\\.img", "$HOME/(card).img", "$HOME/a'b", "$$/x",
                                "$1/x", "${HOME:-/x}", "$STAR", "-n $HOME", "~$CARDS/x", "$HOME/a;b"}) {
        SCOPED_TRACE(written);
        const MtoolsFileName name = posix::expand_mtools_file_name(written, environment);
        EXPECT_NE(name.unusable, "");
    }
}

TEST(MtoolsFileName, WithoutHomeTheUsersHomeComesFromThePasswordDatabase) {
    const std::optional<std::string> root = posix::home_of_user("root");
    ASSERT_TRUE(root);
    EXPECT_EQ(posix::expand_mtools_file_name("~/x", {"LOGNAME=root"}).path, *root + "/x");
    EXPECT_EQ(posix::expand_mtools_file_name("~/x", {"HOME="}).path, "/x");
}

}  // namespace
}  // namespace pc::host
