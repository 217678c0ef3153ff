// A change to the disk cut short as a kill would cut it, for the tests of what the toolkit
// finds and puts back afterwards.
#pragma once

#include <functional>

namespace vantrel::testkit {

// Runs `write` once whole to count its changes to the disk, calls `reset` to put the files as
// they were, then runs `write` again stopped once every byte is written but before the files
// are flushed and the journal removed: the files hold the new bytes and the journal stays, as
// after a kill at that moment. False when the first run fails.
bool KillBeforeTheFlush(const std::function<bool()>& write, const std::function<void()>& reset);

}  // namespace vantrel::testkit
