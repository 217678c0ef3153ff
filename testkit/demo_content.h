// The demo archive's content. Each kind of game file the toolkit reads gets a sample here.
#pragma once

#include "testkit/afs_builder.h"

namespace vantrel::testkit {
Bytes DemoArchive();
}
