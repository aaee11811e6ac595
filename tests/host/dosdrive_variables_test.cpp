/*
 * Checks how DOSDRIVE_ entries of an environment become a table of locations by drive letter, and
 * when there is no table at all, as opposed to one without locations.
 */
#include "pc/host/dosdrive_variables.h"

#include <gtest/gtest.h>

namespace pc::host {
namespace {

TEST(DosdriveVariables, MapsUpperCaseLettersOnly) {
    // The name must end in exactly one upper-case letter. Of the two E entries the first wins, and
    // the value starts after the first equals sign, so Z keeps "/z=1" whole.
    const std::optional<DriveLocations> locations = dosdrive_locations(
        {"PATH=/bin", "DOSDRIVE_E=/media/card", "DOSDRIVE_a=/lower", "DOSDRIVE_AB=/two", "DOSDRIVE_=/none",
         "DOSDRIVE_Z=/z=1", "DOSDRIVE_E=/second", "XDOSDRIVE_C=/prefixed"});
    ASSERT_TRUE(locations);
    for (int drive = 0; drive < drive_count; ++drive) {
        SCOPED_TRACE(static_cast<char>('A' + drive));
        if (drive == 'E' - 'A')
            EXPECT_EQ((*locations)[drive], MediumLocation{"/media/card"});
        else if (drive == 'Z' - 'A')
            EXPECT_EQ((*locations)[drive], MediumLocation{"/z=1"});
        else
            EXPECT_FALSE((*locations)[drive]);
    }
}

TEST(DosdriveVariables, EmptyValueCountsAsSetButMapsNothing) {
    const std::optional<DriveLocations> locations = dosdrive_locations({"DOSDRIVE_E="});
    ASSERT_TRUE(locations);
    EXPECT_FALSE((*locations)['E' - 'A']);
}

TEST(DosdriveVariables, NoneSet) {
    EXPECT_FALSE(dosdrive_locations({"HOME=/root", "dosdrive_e=/x", "DOSDRIVE_e=/y"}));
}

}  // namespace
}  // namespace pc::host
