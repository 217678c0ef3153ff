// Checks of the core's outcomes that show the reason when they fail:
// ASSERT_TRUE(Succeeded(data.LoadGameData(folder))).
#pragma once

#include <gtest/gtest.h>

#include "platform/outcome.h"

namespace vantrel {

inline ::testing::AssertionResult Succeeded(const Outcome& outcome) {
    if (outcome) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << outcome.Reason();
}

}  // namespace vantrel
