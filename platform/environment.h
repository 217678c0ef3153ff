// Variables of the process's environment, set for the process and the programs it starts.
#pragma once

#include <string>

namespace vantrel {

// Sets `name` to `value`, or with `remove` removes it.
void SetEnvironmentValue(const std::string& name, const std::string& value, bool remove = false);

}  // namespace vantrel
