// The life of the process: start-up, the conversion run, the exit sequence.
#pragma once

#include "system.h"

namespace brisvol {

// Starts up, runs the four steps (attributes, clipboard read, table,
// clipboard write) and returns the exit code for ExitProcess: 0 after a
// completed run, 1 after a failure report, 217 after a failure in start-up.
int RunConversion(System& system);

}  // namespace brisvol
