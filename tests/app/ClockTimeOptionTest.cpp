/*
 * Feeds ParseOptions a table of argument lists for --clock-time and checks both the verdict and
 * the text stored in clockTime. A refused row with two arguments must also explain the expected
 * form, while the row without a value is checked for refusal alone.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

TEST(ClockTimeOption, TakesATimeOfDayAndRefusesAnythingElse) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok;
        const char* value;
    };
    const Case cases[] = {
        {{"--clock-time", "03:00:00"}, true, "03:00:00"},
        {{"--clock-time=18:45:30"}, true, "18:45:30"},
        {{"--clock-time", "23:59:59.500"}, true, "23:59:59.500"},
        {{"--clock-time", "24:00:00"}, false, ""},
        {{"--clock-time", "3:00"}, false, ""},
        {{"--clock-time"}, false, ""},
    };
    for (const Case& c : cases) {
        // Every row holds at least one string, so back() is valid, and the last string tells the
        // rows apart.
        SCOPED_TRACE(c.arguments.back());
        bl::app::Options options;
        std::string error;
        ASSERT_EQ(bl::app::ParseOptions(c.arguments, options, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(options.clockTime, c.value);
        } else if (c.arguments.size() == 2) {
            EXPECT_NE(error.find("--clock-time takes a time of day HH:MM:SS"), std::string::npos) << error;
        }
    }
    EXPECT_TRUE(bl::app::Options().clockTime.empty()) << "the device's clock by default";
    EXPECT_NE(bl::app::Usage().find("--clock-time HH:MM:SS"), std::string::npos);
}
