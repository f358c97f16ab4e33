// SPDX-License-Identifier: MIT
// Windows test programs enter at wmain (-municode); GoogleTest reads the wide arguments itself.
#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
