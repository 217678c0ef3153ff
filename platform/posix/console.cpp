/*
 * Tells whether standard error is a terminal; a redirected stream gives false.
 */
#include "platform/console.h"

#include <unistd.h>

namespace vantrel {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace vantrel
