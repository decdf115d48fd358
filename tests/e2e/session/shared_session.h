// One Wine session shared by all the ctest tests of a program
// (tests/e2e/CMakeLists.txt): the fixture's setup runs
// `PROGRAM --serve-session FILE`, which starts a keeper of a session in the
// background and returns once it runs; the keeper writes the session's
// scratch directory, display and its own pid to FILE. Each test then runs
// with BRISVOL_WINE_SESSION=FILE and attaches to it. The fixture's cleanup
// runs `PROGRAM --end-session FILE`; the keeper also ends the session when
// ctest itself has gone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "wine_session.h"

namespace e2e {

// For a program's main: when the command line is one of the protocol's
// (--serve-session, --keep-session, --end-session), does it and gives the
// exit code; otherwise nothing.
std::optional<int> SharedSessionCommand(const std::string& program, int argc, char** argv);

// The session of this run of `program`: the shared one named by
// BRISVOL_WINE_SESSION, else one of its own; null after saying on stderr
// why there is none.
std::unique_ptr<WineSession> SessionOfTheRun(const std::string& program);

}  // namespace e2e
