#include "testkit/killed_writes.h"

#include "platform/binary_file.h"

namespace vantrel::testkit {

bool KillBeforeTheFlush(const std::function<bool()>& write, const std::function<void()>& reset) {
    const std::int64_t before = WritesMade();
    if (!write()) return false;
    const std::int64_t steps = WritesMade() - before;
    reset();
    // A change ends with the files' flushes and the journal's removal, then the pointers'
    // removals: the last two are the flush and the removal for one file, the two removals for
    // two, and the journal stays either way.
    StopWritingAfter(steps - 2);
    write();
    StopWritingAfter(-1);
    return true;
}

}  // namespace vantrel::testkit
