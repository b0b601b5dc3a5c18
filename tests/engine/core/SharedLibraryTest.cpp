/*
 * Opens shared libraries by name at run time, calls a function bound from the C maths library and
 * checks the exact error texts when a library or a function is missing. The names are those of
 * Linux.
 */
#include "engine/core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bl;

TEST(SharedLibrary, BindsTheFunctionsOfAnInstalledLibrary) {
    SharedLibrary maths;
    std::string error;
    ASSERT_TRUE(maths.Open("libm.so.6", error)) << error;
    EXPECT_TRUE(maths.IsOpen());
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(maths.Bind(cosine, "cos", error)) << error;
    EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5));
}

TEST(SharedLibrary, NamesWhatIsMissing) {
    std::string error;
    SharedLibrary absent;
    EXPECT_FALSE(absent.Open("libblacklight-absent.so.1", error));
    EXPECT_FALSE(absent.IsOpen());
    EXPECT_EQ(error.rfind("libblacklight-absent.so.1 did not load: ", 0), 0u) << error;
    EXPECT_NE(error.find("libblacklight-absent.so.1: cannot open shared object file"), std::string::npos) << error;
    EXPECT_EQ(absent.Find("cos", error), nullptr);
    EXPECT_EQ(error, "libblacklight-absent.so.1 is not open");

    SharedLibrary maths;
    ASSERT_TRUE(maths.Open("libm.so.6", error)) << error;
    // Starts as a non-null value that is never called, so the check below proves that a failed
    // Bind clears the pointer.
    void (*nothing)() = reinterpret_cast<void (*)()>(1);
    EXPECT_FALSE(maths.Bind(nothing, "blacklight_no_such_function", error));
    EXPECT_EQ(nothing, nullptr);
    EXPECT_EQ(error, "libm.so.6 has no blacklight_no_such_function");
}
