#include "app/window_factories.h"

namespace vantrel {

WindowFactories ProgramWindows() {
    WindowFactories f;
    // Each window library adds its window here.
    return f;
}

}  // namespace vantrel
