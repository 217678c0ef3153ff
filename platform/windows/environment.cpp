#include "platform/environment.h"

#include "platform/windows/win32.h"

namespace vantrel {

void SetEnvironmentValue(const std::string& name, const std::string& value, bool remove) {
    // The C runtime's copy, which getenv reads, and the system's, which started programs get.
    ::_wputenv_s(win32::Wide(name).c_str(), remove ? L"" : win32::Wide(value).c_str());
    ::SetEnvironmentVariableW(win32::Wide(name).c_str(), remove ? nullptr : win32::Wide(value).c_str());
}

}  // namespace vantrel
