/*
 * Keeps argv's pointers, not copies of the strings, and ends them with null.
 */
#include "platform/program_arguments.h"

namespace vantrel {

ProgramArguments::ProgramArguments(int argc, char** argv) : m_pointers(argv, argv + argc) { m_pointers.push_back(nullptr); }

}  // namespace vantrel
