// The working copy beside a target, the same on every system: the side file is made by the
// system's own CreateSideFile, and its removal checks that the name still stands for it.
#include "platform/binary_file.h"
#include "platform/replacing_file.h"

namespace vantrel {

WorkingCopy::WorkingCopy(const std::string& target) { m_file.Adopt(CreateSideFile(target, m_path)); }

WorkingCopy::~WorkingCopy() {
    FileIdentity held, named;
    // Whatever took the name meanwhile (the copy renamed away, another file put there) stays.
    if (IdentityOf(m_file, held) && IdentityAt(m_path, named) && named == held) DeleteFileAt(m_path);
    m_file.Close();
}

}  // namespace vantrel
