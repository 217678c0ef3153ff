/*
 * Sets or removes one environment variable of this process; setting replaces an existing value.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace vantrel {

void SetEnvironmentValue(const std::string& name, const std::string& value, bool remove) {
    if (remove) ::unsetenv(name.c_str());
    else ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace vantrel
