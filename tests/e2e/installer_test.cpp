// The Windows installer under Wine, silently as an administrator would run
// it (/S): it installs brisvol for the current user into
// %LOCALAPPDATA%\Programs\brisvol with a Start-menu shortcut and an
// uninstall entry under HKCU, the installed brisvol.exe converts the
// clipboard with the installed brisvol.ini, and the uninstaller takes all
// of it away again. The installer is made here from the Windows build with
// cpack, as make dist makes it. A program of its own, and so a Wine prefix
// of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "wine_test.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char kUninstallKey[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\brisvol";

// Every file and folder under the prefix's users' folders, less the
// temporary ones, which Wine and the uninstaller use on their own.
std::set<std::string> UserFiles(const WineSession& session) {
  std::set<std::string> files;
  const fs::path users = session.DriveC() / "users";
  for (auto at = fs::recursive_directory_iterator(users); at != fs::end(at); ++at) {
    const std::string path = fs::relative(at->path(), users).string();
    if (path.find("/Temp") != std::string::npos) {
      at.disable_recursion_pending();
      continue;
    }
    files.insert(path);
  }
  return files;
}

std::vector<std::string> Added(const std::set<std::string>& before,
                               const std::set<std::string>& after) {
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  return added;
}

class Installer : public WineTest {
 protected:
  void SetUp() override {
    WineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!FindProgram("makensis")) GTEST_SKIP() << "skipped: makensis is not installed (nsis)";
  }

  // The installer of the Windows build, made into the test's directory.
  fs::path MakeInstaller() {
    const fs::path out = Dir() / "cpack";
    Streams streams;
    streams.output = Dir() / "cpack.log";
    streams.error = Dir() / "cpack.log";
    const std::optional<int> made =
        RunToEnd({"cpack", "--config", (session->WindowsBuild() / "CPackConfig.cmake").string(),
                  "-G", "NSIS", "-B", out.string()},
                 EnvironmentWith({}, {}), Dir(), streams, 180s);
    EXPECT_EQ(made, 0) << ReadFileBytes(Dir() / "cpack.log");
    for (const auto& entry : fs::directory_iterator(out))
      if (entry.path().extension() == ".exe") {
        // What the install rules gave, as cpack staged it for the installer.
        const fs::path staged = out / "_CPack_Packages" / "win32" / "NSIS" / entry.path().stem();
        for (const auto& file : fs::recursive_directory_iterator(staged))
          staged_.push_back(fs::relative(file.path(), staged).filename().string());
        return entry.path();
      }
    ADD_FAILURE() << "cpack made no installer: " << ReadFileBytes(Dir() / "cpack.log");
    return {};
  }

  bool UninstallKeyThere() {
    Ran query = RunWindows("reg", {"query", kUninstallKey}, "reg");
    EXPECT_TRUE(query.exitCode.has_value());
    return query.exitCode == 0;
  }

  std::vector<std::string> staged_;  // the names of the files the installer holds
};

TEST_F(Installer, InstallsRunsAndUninstallsLeavingNothing) {
  const fs::path installer = MakeInstaller();
  ASSERT_FALSE(installer.empty());
  ASSERT_FALSE(UninstallKeyThere()) << "the session has brisvol installed already";
  const std::set<std::string> before = UserFiles(*session);

  Ran installed = RunWindows(session->WindowsPath(installer), {"/S"}, "setup");
  ASSERT_EQ(installed.exitCode, 0) << installed.error;

  // What it installed: the files of the install rules (brisvol.exe,
  // brisvol.ini, the license, the README, and whatever else they give) and
  // the uninstaller in the user's programs folder, the shortcut, and nothing
  // else.
  std::vector<std::string> added = Added(before, UserFiles(*session));
  std::vector<std::string> programs, shortcuts, others;
  for (const std::string& path : added) {
    if (path.ends_with("AppData/Local/Programs/brisvol") ||
        path.find("AppData/Local/Programs/brisvol/") != std::string::npos)
      programs.push_back(fs::path(path).filename().string());
    else if (path.ends_with("/Start Menu/Programs/brisvol.lnk"))
      shortcuts.push_back(path);
    else if (!path.ends_with("AppData/Local/Programs"))
      others.push_back(path);
  }
  std::sort(programs.begin(), programs.end());
  for (const char* file : {"LICENSE.txt", "README.txt", "brisvol.exe", "brisvol.ini"})
    EXPECT_NE(std::find(staged_.begin(), staged_.end(), file), staged_.end()) << file;
  std::vector<std::string> expected = staged_;
  expected.insert(expected.end(), {"Uninstall.exe", "brisvol"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(programs, expected);
  EXPECT_EQ(shortcuts.size(), 1u) << "no Start-menu shortcut";
  EXPECT_EQ(others, std::vector<std::string>{});
  EXPECT_TRUE(UninstallKeyThere());

  // The installed brisvol.exe converts the clipboard with the installed
  // brisvol.ini, as brisvol-pipe does with the example.
  fs::path home;
  for (const std::string& path : added)
    if (path.ends_with("AppData/Local/Programs/brisvol")) home = session->DriveC() / "users" / path;
  ASSERT_FALSE(home.empty());
  const std::string cells = "Name\tCity\r\nAda\tLondon\r\n\r\nGrace\tArlington\r\n";
  PutOnClipboard(cells);
  Ran ran = RunWindows(session->WindowsPath(home / "brisvol.exe"), {}, "brisvol");
  EXPECT_EQ(ran.exitCode, 0) << ran.error;
  const std::string got = ClipboardText().value_or("no text");
  WriteFileBytes(Dir() / "cells.txt", cells);
  Streams pipe;
  pipe.input = Dir() / "cells.txt";
  pipe.output = Dir() / "table.want";
  ASSERT_EQ(RunToEnd({BRISVOL_PIPE, "--attributes", (home / "brisvol.ini").string()},
                     EnvironmentWith({}, {}), Dir(), pipe, 30s),
            0);
  EXPECT_EQ(got, ReadFileBytes(Dir() / "table.want"));
  EXPECT_TRUE(got.starts_with("<table border=1 cellpadding=\"4\""));

  // The uninstaller runs from a copy of itself in the temporary folder and
  // returns at once; the copy then removes everything.
  Ran uninstalled = RunWindows(session->WindowsPath(home / "Uninstall.exe"), {"/S"}, "uninstall");
  ASSERT_EQ(uninstalled.exitCode, 0) << uninstalled.error;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (fs::exists(home) && std::chrono::steady_clock::now() < deadline) usleep(200000);
  std::vector<std::string> left = Added(before, UserFiles(*session));
  std::erase_if(left, [](const std::string& path) { return path.ends_with("AppData/Local/Programs"); });
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_FALSE(UninstallKeyThere()) << "the uninstall entry is left";
}

}  // namespace
}  // namespace e2e
