// The one result type of the core: context added on the way up goes before the reason of a
// failure and never turns a success into anything else.
#include <gtest/gtest.h>

#include "platform/outcome.h"

using namespace vantrel;

TEST(Outcome, PrefixesGoBeforeTheReasonOfAFailureOnly) {
    Outcome failed = Outcome::Failure("the file is empty");
    failed.AddPrefix("OVER.AFS: ").AddPrefix("/game/");
    EXPECT_FALSE(failed);
    EXPECT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Reason(), "/game/OVER.AFS: the file is empty");

    // Returned at once from a temporary, as a caller passes a failure up.
    const Outcome up = Outcome::Failure("cannot read the header").AddPrefix("DATA_E.AFS: ");
    EXPECT_EQ(up.Reason(), "DATA_E.AFS: cannot read the header");

    Outcome ok = Outcome::Success();
    ok.AddPrefix("DATA_E.AFS: ");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ok.Reason().empty());
    EXPECT_TRUE(Outcome());
}
