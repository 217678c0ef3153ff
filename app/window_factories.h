// The windows this build has, handed to the main window.
#pragma once

#include "uikit/window_hooks.h"

namespace vantrel {
WindowFactories ProgramWindows();
}
