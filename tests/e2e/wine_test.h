// The fixture of every Wine test program: each test gets a fresh directory
// under the session's drive_c with brisvol.exe in it, and the tools to put
// cells on Wine's clipboard, run brisvol.exe or any other Windows program,
// read its report boxes and the clipboard after. One Wine session serves the
// whole program run (shared by its ctest tests: shared_session.h), so each
// program has a prefix and a clipboard of its own; wine_test.cpp holds the
// programs' main that makes it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"
#include "report_texts.h"
#include "texts.h"
#include "wine_session.h"

namespace e2e {

// A report box's text as brisvol.exe must show it (report_texts.h): the
// failure's class and the message of the program's texts (its "%s" filled
// in by a detail), the address as XXXXXXXX.
using brisvol::test::ExpectedReport;

// A message box a run showed, as the helper saw it before pressing OK.
struct Box {
  std::string flags;          // "icon task-modal" for the stop-icon task-modal box
  std::string text;           // its text, the address as XXXXXXXX
  std::uint32_t address = 0;  // the address it named
};

// A run of brisvol.exe to its end, with the boxes it showed.
struct Reported {
  std::optional<int> exitCode;
  std::vector<Box> boxes;
  std::string output;
  std::string error;
};

// A helper pressing OK on every report box while it lives; Finish tells
// what the boxes said.
class BoxWatcher {
 public:
  BoxWatcher(const WineSession& session, const std::filesystem::path& directory);
  std::vector<Box> Finish();

 private:
  std::filesystem::path output_;
  std::unique_ptr<Process> process_;
};

// The texts of the boxes a run showed.
inline std::vector<std::string> TextsOf(const std::vector<Box>& boxes) {
  std::vector<std::string> texts;
  for (const Box& box : boxes) texts.push_back(box.text);
  return texts;
}

// Each test gets a fresh directory with a copy of brisvol.exe in it, and
// runs it one of three ways: RunBrisvol to its end, RunSilently to its end
// expecting no output, RunToReport to its end with its report boxes; each
// with arguments, a locale (kWestern unless told) and a time limit
// (kRunLimit unless told). Other Windows programs run with RunWindows.
class WineTest : public ::testing::Test {
 public:
  // The session of the program run, set by main; null when wine is not
  // installed, with `missing` saying so.
  static const WineSession* session;
  static std::string missing;

 protected:
  void SetUp() override;
  // The inputs and outputs of a test can run to gigabytes: none is kept.
  void TearDown() override;

  const std::filesystem::path& Dir() const { return dir_; }

  // Puts a copy of brisvol.exe in `directory` for the runs that follow (they
  // start Dir()'s otherwise); its Windows path.
  std::string PlaceExe(const std::filesystem::path& directory);

  // Runs a Windows program in Dir() to its end with `input` on its stdin;
  // its stdout and stderr kept in Dir() named after `tag`.
  Ran RunWindows(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& tag, const std::string& locale = kWestern,
                 const std::string& input = {}, std::chrono::seconds limit = kRunLimit);

  Ran Helper(const std::vector<std::string>& arguments, const std::string& locale = kWestern,
             std::chrono::seconds limit = kRunLimit);
  // A helper that keeps running, talking through its stdin and stdout; its
  // stderr in Dir() / `errorFile`.
  std::unique_ptr<Process> StartTalkingHelper(const std::vector<std::string>& arguments,
                                              const std::string& errorFile);

  void PutOnClipboard(const std::string& bytes);
  void PutFileOnClipboard(const std::filesystem::path& path);
  // The clipboard's CF_TEXT; nullopt when it holds none.
  std::optional<std::string> ClipboardText();
  // "<length> <hash>" of the clipboard's CF_TEXT, as DigestOfFile gives it.
  std::string ClipboardDigest();
  std::vector<unsigned> ClipboardFormats();

  // Starts brisvol.exe; its stdout and stderr go to files named after `tag`.
  std::unique_ptr<Process> StartBrisvol(const std::string& locale, const std::string& tag,
                                        const std::vector<std::string>& arguments = {});
  // Runs brisvol.exe to its end.
  Ran RunBrisvol(const std::vector<std::string>& arguments = {}, const std::string& locale = kWestern,
                 std::chrono::seconds limit = kRunLimit);
  // The same, expecting it to write nothing on stdout or stderr; its exit code.
  std::optional<int> RunSilently(const std::vector<std::string>& arguments = {},
                                 const std::string& locale = kWestern, std::chrono::seconds limit = kRunLimit);
  // Runs brisvol.exe to its end while a BoxWatcher presses OK on its boxes.
  Reported RunToReport(const std::string& locale = kWestern, std::chrono::seconds limit = kRunLimit);

 private:
  std::filesystem::path dir_;
  std::string exe_;
};

}  // namespace e2e
