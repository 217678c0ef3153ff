#include "testkit/killed_writes.h"

#include "platform/binary_file.h"

namespace vantrel::testkit {

bool KillBeforeTheFlush(const std::function<bool()>& write, const std::function<void()>& reset) {
    const std::int64_t before = WritesMade();
    if (!write()) return false;
    const std::int64_t steps = WritesMade() - before;
    reset();
    // The last three changes of a change are the files' flush, the journal's removal and the
    // folder's flush.
    StopWritingAfter(steps - 3);
    write();
    StopWritingAfter(-1);
    return true;
}

}  // namespace vantrel::testkit
