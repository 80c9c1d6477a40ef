/*
 * Checks that the core header compiles and equal names compare as 0.
 */
#include <gtest/gtest.h>
#include "core/comparison_list.h"
TEST(Smoke, Builds) { EXPECT_EQ(vantorel::CompareNames("a", "a"), 0); }
