// A test that cannot run here (wine, makensis or xclip missing) skips, and
// says why on its output, where ctest's log and the Makefile's test rule
// find it. Under CI (CI=true), which installs everything the tests need, it
// fails instead: a skip there would hide a test that never ran.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace e2e {

inline constexpr char kNoWine[] = "wine is not installed";

inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

// What a test that cannot run for `reason` says: "skipped: REASON", which
// ctest counts as a skip (the tests' SKIP_REGULAR_EXPRESSION), or under CI
// the message of a failure.
inline std::string CannotRun(const std::string& reason) {
  return (UnderCi() ? "cannot run, and under CI=true every test must: " : "skipped: ") + reason;
}

}  // namespace e2e

// Ends a GoogleTest test (or its SetUp) that cannot run for `reason`: a skip,
// or under CI a failure, either saying CannotRun(reason).
#define E2E_CANNOT_RUN(reason)                                   \
  do {                                                           \
    const std::string cannot_run_ = ::e2e::CannotRun(reason);    \
    if (::e2e::UnderCi()) GTEST_FAIL() << cannot_run_;           \
    GTEST_SKIP() << cannot_run_;                                 \
  } while (false)
