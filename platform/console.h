// The terminal a command-line program reports its progress on.
#pragma once

namespace vantrel {

// True when standard error is a terminal that understands "\r" and the "\033[K" erase
// sequence (a Windows console is switched to them here); false for a pipe or a file, where
// progress lines would only clutter the log.
bool StandardErrorIsTerminal();

}  // namespace vantrel
