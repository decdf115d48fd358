// The Windows installer under Wine, silently as an administrator would run
// it (/S): it installs brisvol for the current user into
// %LOCALAPPDATA%\Programs\brisvol with a Start-menu shortcut and an
// uninstall entry under HKCU, the installed brisvol.exe converts the
// clipboard with the installed brisvol.ini, and the uninstaller takes all
// of it away again, but for what the user made: an edited brisvol.ini, and
// any file that was there before. While one of its files is in use (a
// running brisvol.exe, a brisvol.ini open in another program), neither
// changes anything: they fail saying why, and the install stays whole. Of
// the folders an install with /D= made, the uninstall removes those that
// are empty. A reinstall finds the install wherever it is, and the
// installer speaks the system's language. The README it installs lets a
// reader who does not read Japanese tell its boxes apart. The installer is made here from the
// Windows build with cpack, as make dist makes it. A program of its own, and
// so a Wine prefix of its own.
#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "wine_test.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char kUninstallKey[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\brisvol";

// What the uninstaller reads, besides itself, beside the installed files.
const std::vector<std::string> kUninstallFiles = {"Uninstall.dat", "Uninstall.exe"};

// A user's own brisvol.ini, unlike the example.
const char kEditedSettings[] = "border=2 \r\nclass=\"mine\"\r\n";

// `utf8` in code page 932, as a Japanese Windows writes it.
std::string InCp932(std::string utf8) {
  iconv_t convert = iconv_open("CP932", "UTF-8");
  std::string out(utf8.size() * 2, '\0');
  char* in = utf8.data();
  char* to = out.data();
  std::size_t inLeft = utf8.size(), outLeft = out.size();
  EXPECT_NE(iconv(convert, &in, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1));
  iconv_close(convert);
  out.resize(out.size() - outLeft);
  return out;
}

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
    if (!FindProgram("makensis")) E2E_CANNOT_RUN("makensis is not installed (nsis)");
  }
  // What a failed test left installed goes, so that the next one starts
  // from nothing.
  void TearDown() override {
    if (session != nullptr && !Dir().empty() && UninstallKeyThere()) {
      RunWindows("reg", {"delete", kUninstallKey, "/f"}, "reg");
      std::error_code ignored;
      fs::remove_all(DefaultHome(), ignored);
    }
    WineTest::TearDown();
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
        staging_ = out / "_CPack_Packages" / "win32" / "NSIS" / entry.path().stem();
        for (const auto& file : fs::recursive_directory_iterator(staging_))
          staged_.push_back(fs::relative(file.path(), staging_).filename().string());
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

  // The folder the installer installs into by default.
  fs::path DefaultHome() {
    for (const auto& user : fs::directory_iterator(session->DriveC() / "users"))
      if (user.path().filename() != "Public")
        return user.path() / "AppData" / "Local" / "Programs" / "brisvol";
    ADD_FAILURE() << "the prefix has no user";
    return {};
  }

  // Runs the installer silently; into `home` with /D= (last and unquoted,
  // as NSIS wants it) unless that is empty.
  Ran Install(const fs::path& installer, const fs::path& home = {}) {
    std::vector<std::string> arguments = {"/S"};
    if (!home.empty()) arguments.push_back("/D=" + session->WindowsPath(home));
    return RunWindows(session->WindowsPath(installer), arguments, "setup");
  }

  // Runs home's uninstaller silently as the uninstall entry does, and waits
  // for its end: the uninstaller hands over to a copy of itself in the
  // temporary folder and returns at once; the copy removes the uninstall
  // entry last.
  void Uninstall(const fs::path& home) {
    Ran uninstalled = RunWindows(session->WindowsPath(home / "Uninstall.exe"), {"/S"}, "uninstall");
    ASSERT_EQ(uninstalled.exitCode, 0) << uninstalled.error;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while ((fs::exists(home / "Uninstall.exe") || UninstallKeyThere()) &&
           std::chrono::steady_clock::now() < deadline)
      usleep(200000);
    EXPECT_FALSE(fs::exists(home / "Uninstall.exe")) << "the uninstaller did not end";
  }

  // The names in `folder`, sorted.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The installed files: what the install rules gave and the uninstaller's.
  std::vector<std::string> InstalledNames() {
    std::vector<std::string> names = staged_;
    names.insert(names.end(), kUninstallFiles.begin(), kUninstallFiles.end());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Starts home's brisvol.exe and keeps it in its report box, its exe in
  // use, until ReleaseBox: another program holds brisvol.ini open for
  // writing while it starts (the EFOpenError box), and lets go once the box
  // is up.
  std::unique_ptr<Process> StartInItsBox(const fs::path& home) {
    auto holder = StartTalkingHelper({"hold-file", session->WindowsPath(home / "brisvol.ini")},
                                     "hold.err");
    EXPECT_EQ(holder->ReadLine(30s).value_or(""), "held");
    auto shown = StartTalkingHelper(
        {"await-box", std::string(brisvol::Utf8TextOf(brisvol::Text::kReportTitle))}, "await.err");
    Streams streams;
    streams.output = Dir() / "held.out";
    streams.error = Dir() / "held.err";
    auto running =
        session->Start(session->WindowsPath(home / "brisvol.exe"), {}, kWestern, Dir(), streams);
    EXPECT_EQ(shown->ReadLine(60s).value_or(""), "shown") << "brisvol.exe showed no box";
    holder->CloseInput();
    EXPECT_EQ(holder->Wait(10s), 0);
    return running;
  }

  // Presses OK on the box and waits for brisvol.exe's end; the box must be
  // the one about brisvol.ini, or brisvol.exe was never held in it.
  void ReleaseBox(Process& running, const fs::path& home) {
    BoxWatcher watcher(*session, Dir());
    EXPECT_EQ(running.Wait(60s), 1);
    EXPECT_EQ(TextsOf(watcher.Finish()),
              std::vector<std::string>{ExpectedReport(
                  "EFOpenError", brisvol::Text::kFileOpen, session->WindowsPath(home / "brisvol.ini"))});
  }

  fs::path staging_;                 // where cpack put them for the installer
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
  std::vector<std::string> expected = InstalledNames();
  expected.push_back("brisvol");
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

  Uninstall(home);
  std::vector<std::string> left = Added(before, UserFiles(*session));
  std::erase_if(left, [](const std::string& path) { return path.ends_with("AppData/Local/Programs"); });
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_FALSE(UninstallKeyThere()) << "the uninstall entry is left";
}

// brisvol.ini is the user's: an upgrade keeps the edited file, and so does
// the uninstall, which takes everything else.
TEST_F(Installer, KeepsAnEditedBrisvolIniOverAnUpgradeAndAnUninstall) {
  const fs::path installer = MakeInstaller();
  ASSERT_FALSE(installer.empty());
  const fs::path home = DefaultHome();
  ASSERT_EQ(Install(installer).exitCode, 0);
  WriteFileBytes(home / "brisvol.ini", kEditedSettings);

  Ran upgraded = Install(installer);
  ASSERT_EQ(upgraded.exitCode, 0) << upgraded.error;
  EXPECT_EQ(ReadFileBytes(home / "brisvol.ini"), kEditedSettings) << "the upgrade overwrote it";
  EXPECT_EQ(Names(home), InstalledNames());

  Uninstall(home);
  ASSERT_TRUE(fs::exists(home / "brisvol.ini")) << "the uninstall removed it";
  EXPECT_EQ(ReadFileBytes(home / "brisvol.ini"), kEditedSettings);
  EXPECT_EQ(Names(home), std::vector<std::string>{"brisvol.ini"});
  EXPECT_FALSE(UninstallKeyThere());
  fs::remove_all(home);
}

// Installed with /D= into a folder that holds files already, a brisvol.ini
// among them (the example's very bytes): the install adds its own and
// leaves those as they are, and so does the uninstall.
TEST_F(Installer, LeavesTheFilesThatWereThereBefore) {
  const fs::path installer = MakeInstaller();
  ASSERT_FALSE(installer.empty());
  const fs::path home = Dir() / "tools";
  const std::string example = ReadFileBytes(staging_ / "brisvol.ini");
  ASSERT_FALSE(example.empty());
  fs::create_directories(home);
  WriteFileBytes(home / "brisvol.ini", example);
  WriteFileBytes(home / "notes.txt", "mine\r\n");

  Ran installed = Install(installer, home);
  ASSERT_EQ(installed.exitCode, 0) << installed.error;
  ASSERT_TRUE(fs::exists(home / "brisvol.exe")) << "/D= was not taken";
  Uninstall(home);
  EXPECT_EQ(Names(home), (std::vector<std::string>{"brisvol.ini", "notes.txt"}));
  EXPECT_EQ(ReadFileBytes(home / "brisvol.ini"), example);
  EXPECT_EQ(ReadFileBytes(home / "notes.txt"), "mine\r\n");
}

// Installed with /D= into new nested folders inside an empty folder: the
// uninstall removes the new ones, also after a reinstall, and leaves the
// empty folder that was there before; a new folder that holds a file of the
// user's stays, and with it those above.
TEST_F(Installer, RemovesTheEmptyFoldersItMadeAndNoOther) {
  const fs::path installer = MakeInstaller();
  ASSERT_FALSE(installer.empty());
  const fs::path before = Dir() / "apps";
  const fs::path home = before / "new" / "deeper" / "brisvol";
  fs::create_directories(before);

  ASSERT_EQ(Install(installer, home).exitCode, 0);
  ASSERT_EQ(Install(installer, home).exitCode, 0);
  ASSERT_TRUE(fs::exists(home / "brisvol.exe")) << "/D= was not taken";
  Uninstall(home);
  EXPECT_EQ(Names(before), std::vector<std::string>{});

  ASSERT_EQ(Install(installer, home).exitCode, 0);
  WriteFileBytes(before / "new" / "notes.txt", "mine\r\n");
  Uninstall(home);
  EXPECT_EQ(Names(before), std::vector<std::string>{"new"});
  EXPECT_EQ(Names(before / "new"), std::vector<std::string>{"notes.txt"});
}

// The README.txt the installer installs gives, for every box whose message
// is Japanese, the message's words with their English: run together they
// make the message, and no two boxes have the same English; and it says
// what a crash dialog in place of a box means.
TEST_F(Installer, ReadmeGlossesTheWordsOfEveryBox) {
  ASSERT_FALSE(MakeInstaller().empty());
  const std::string readme = ReadFileBytes(staging_ / "README.txt");
  std::vector<std::string> lines;
  std::istringstream in(readme);
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\r')));
  std::map<std::string, std::string> boxOfEnglish;
  int glossed = 0;
  for (std::size_t at = 0; at + 2 < lines.size(); ++at) {
    if (!lines[at].starts_with("Box:   ")) continue;
    std::string message = lines[at + 1].substr(7);
    if (std::all_of(message.begin(), message.end(), [](char c) { return c > 0; })) continue;
    std::string words;
    for (std::size_t next = at + 2; next < lines.size() && (next == at + 2 ? lines[next].starts_with("Words: ")
                                                                            : lines[next].starts_with("       "));
         ++next) {
      if (!words.empty()) words += ' ';
      words += std::string_view(lines[next]).substr(7);
    }
    ASSERT_FALSE(words.empty()) << "no words for " << message;
    std::string joined, english;
    std::istringstream pairs(words);
    for (std::string pair; std::getline(pairs, pair, ';');) {
      const std::size_t is = pair.find(" = ");
      ASSERT_NE(is, std::string::npos) << pair;
      joined += pair.substr(pair.find_first_not_of(' '), is - pair.find_first_not_of(' '));
      english += pair.substr(is + 3) + "|";
      EXPECT_TRUE(std::all_of(pair.begin() + is, pair.end(), [](char c) { return c > 0; })) << pair;
    }
    std::erase(message, ' ');
    EXPECT_EQ(joined + ".", message);
    EXPECT_TRUE(boxOfEnglish.emplace(english, message).second)
        << message << " reads in English as " << boxOfEnglish[english];
    ++glossed;
  }
  EXPECT_GE(glossed, 6) << "the README's boxes were not found";
  EXPECT_NE(readme.find("When Windows shows its own dialog in place of the box"), std::string::npos);
}

// A reinstall without /D= updates the install where it is, not in the
// default folder; the uninstall entry gives its size.
TEST_F(Installer, UpdatesThePreviousInstallWhereverItIsAndGivesItsSize) {
  const fs::path installer = MakeInstaller();
  ASSERT_FALSE(installer.empty());
  const fs::path home = Dir() / "elsewhere";
  ASSERT_EQ(Install(installer, home).exitCode, 0);
  WriteFileBytes(home / "README.txt", "old");
  Ran updated = Install(installer);
  ASSERT_EQ(updated.exitCode, 0) << updated.error;
  EXPECT_TRUE(ReadFileBytes(home / "README.txt") == ReadFileBytes(staging_ / "README.txt"))
      << "it did not update the install";
  EXPECT_FALSE(fs::exists(DefaultHome())) << "it installed a second copy";

  std::uintmax_t bytes = 0;
  for (const auto& file : fs::directory_iterator(home)) bytes += file.file_size();
  Ran query = RunWindows("reg", {"query", kUninstallKey, "/v", "EstimatedSize"}, "reg");
  const std::size_t at = query.output.find("REG_DWORD");
  ASSERT_NE(at, std::string::npos) << query.output;
  const unsigned long kilobytes = std::stoul(query.output.substr(at + 9), nullptr, 16);
  EXPECT_GE(kilobytes, bytes / 1024 - 1);
  EXPECT_LE(kilobytes, bytes / 1024 + 1);
  Uninstall(home);
  EXPECT_FALSE(fs::exists(home));
}

// Under a Japanese system the installer speaks Japanese: its report of a
// file in use, here on standard error in code page 932.
TEST_F(Installer, SpeaksJapaneseOnAJapaneseSystem) {
  const fs::path installer = MakeInstaller();
  ASSERT_FALSE(installer.empty());
  const fs::path home = DefaultHome();
  ASSERT_EQ(Install(installer).exitCode, 0);
  const std::string ini = session->WindowsPath(home / "brisvol.ini");
  {
    std::unique_ptr<Process> holder = StartTalkingHelper({"hold-file", ini}, "hold.err");
    ASSERT_EQ(holder->ReadLine(30s).value_or(""), "held");
    Ran uninstalled = RunWindows(session->WindowsPath(home / "Uninstall.exe"),
                                 {"/S", "_?=" + session->WindowsPath(home)}, "uninstall", kJapanese);
    EXPECT_EQ(uninstalled.exitCode, 2);
    EXPECT_NE(uninstalled.error.find(ini + InCp932(" は使用中です")), std::string::npos)
        << uninstalled.error;
    holder->CloseInput();
    EXPECT_EQ(holder->Wait(10s), 0);
  }
  Uninstall(home);
}

// A reinstall while the installed brisvol.exe runs (held in its box) waits
// a while, then fails with exit code 2 and says which file is in use, having
// changed nothing; once brisvol.exe has ended, the same reinstall replaces
// every file.
TEST_F(Installer, AReinstallWhileBrisvolRunsChangesNothingAndSaysWhy) {
  const fs::path installer = MakeInstaller();
  ASSERT_FALSE(installer.empty());
  const fs::path home = DefaultHome();
  ASSERT_EQ(Install(installer).exitCode, 0);
  // Marks that a reinstall takes away: bytes after the end of the exe, which
  // still runs, and a README of its own.
  const std::string exe = ReadFileBytes(home / "brisvol.exe") + "old";
  WriteFileBytes(home / "brisvol.exe", exe);
  WriteFileBytes(home / "README.txt", "old");
  {
    std::unique_ptr<Process> running = StartInItsBox(home);
    Ran again = Install(installer);
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.error.find(session->WindowsPath(home / "brisvol.exe") + " is in use"),
              std::string::npos)
        << again.error;
    EXPECT_TRUE(ReadFileBytes(home / "README.txt") == "old") << "it changed files before it failed";
    EXPECT_EQ(ReadFileBytes(home / "brisvol.exe"), exe);
    EXPECT_EQ(Names(home), InstalledNames());
    EXPECT_TRUE(UninstallKeyThere());
    ReleaseBox(*running, home);
  }
  Ran done = Install(installer);
  EXPECT_EQ(done.exitCode, 0) << done.error;
  for (const char* file : {"brisvol.exe", "README.txt"})
    EXPECT_TRUE(ReadFileBytes(home / file) == ReadFileBytes(staging_ / file)) << file;
  Uninstall(home);
  EXPECT_FALSE(fs::exists(home));
}

// What keeps one of the installed files in use while the uninstaller runs.
struct HeldCase {
  const char* name;
  const char* file;  // the file in use
};

class UninstallHeld : public Installer, public ::testing::WithParamInterface<HeldCase> {};

// An uninstall while a file is in use waits a while, then fails with exit
// code 2 and says which file, leaving the install whole and its uninstall
// entry in place; once the file is free, it removes everything. The exit
// code is the uninstaller's own when it runs in place (_?=, last and
// unquoted); started plainly it hands over to a copy of itself and returns
// 0 at once.
TEST_P(UninstallHeld, FailsSayingWhyAndKeepsTheInstall) {
  const fs::path installer = MakeInstaller();
  ASSERT_FALSE(installer.empty());
  const fs::path home = DefaultHome();
  ASSERT_EQ(Install(installer).exitCode, 0);
  const std::string held = session->WindowsPath(home / GetParam().file);
  {
    std::unique_ptr<Process> running, holder;
    if (std::string_view(GetParam().file) == "brisvol.exe") {
      running = StartInItsBox(home);
    } else {
      holder = StartTalkingHelper({"hold-file", held}, "hold.err");
      ASSERT_EQ(holder->ReadLine(30s).value_or(""), "held");
    }
    Ran uninstalled = RunWindows(session->WindowsPath(home / "Uninstall.exe"),
                                 {"/S", "_?=" + session->WindowsPath(home)}, "uninstall");
    EXPECT_EQ(uninstalled.exitCode, 2);
    EXPECT_NE(uninstalled.error.find(held + " is in use"), std::string::npos) << uninstalled.error;
    EXPECT_EQ(Names(home), InstalledNames());
    EXPECT_TRUE(UninstallKeyThere()) << "the uninstall entry is gone";
    if (running) ReleaseBox(*running, home);
    if (holder) {
      holder->CloseInput();
      EXPECT_EQ(holder->Wait(10s), 0);
    }
  }
  Uninstall(home);
  EXPECT_FALSE(fs::exists(home));
  EXPECT_FALSE(UninstallKeyThere());
}

INSTANTIATE_TEST_SUITE_P(Files, UninstallHeld,
                         ::testing::Values(HeldCase{"brisvol_running", "brisvol.exe"},
                                           HeldCase{"ini_open", "brisvol.ini"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
