// The two steps of a journal's life that depend on the system: its file is made holding its
// first bytes before it has a name anyone could see half-written, and a half-written one a kill
// left is recognised by those bytes before it is removed.
#pragma once

#include <string>

#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

// A new file at `path` holding `first` from its first byte, open in `file`: made without a name
// and named only once `first` is in it where the system allows; elsewhere created exclusively
// under the name, `first` written at once. Never through a link, never over a file that has the
// name. 0, or the errno value of the failure (EEXIST when the name is taken; also recorded as
// LastFileError).
int CreateBeginningWith(const std::string& path, ByteView first, BinaryFile& file);

// Removes `path` only when it is a regular file of this user, not a link, that begins with
// `magic`, and is still that file when it is removed; anything else there stays. Where files
// cannot be made without a name (Windows), a file holding only a leading part of `magic`, or
// nothing, is the one a kill cut short between its creation and its first write, and goes too.
void RemoveIfOursBeginningWith(const std::string& path, ByteView magic);

}  // namespace vantrel
