#include "wine_test.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>

#include "shared_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The address in a report's text, which the tests cannot know beforehand:
// 8 hex digits between the format's texts around its "%p" (up to the "%s"
// before it and the end of the line after it).
std::regex AddressPattern() {
  const std::string_view format = brisvol::Utf8TextOf(brisvol::Text::kReportFormat);
  const std::size_t address = format.find("%p");
  const std::size_t before = format.rfind("%s", address) + 2;
  auto literal = [](std::string_view text) {
    std::string escaped;
    for (char c : text) {
      if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
      escaped += c;
    }
    return escaped;
  };
  return std::regex(literal(format.substr(before, address - before)) + "([0-9A-F]{8})" +
                    literal(format.substr(address + 2)));
}
const std::regex kAddress = AddressPattern();

}  // namespace

BoxWatcher::BoxWatcher(const WineSession& session, const fs::path& directory)
    : output_(directory / "boxes.out") {
  Streams streams;
  streams.pipeInput = true;
  streams.output = output_;
  streams.error = directory / "boxes.err";
  process_ = session.Start(session.HelperProgram(),
                           {"boxes", std::string(brisvol::Utf8TextOf(brisvol::Text::kReportTitle))},
                           kWestern, directory, streams);
}

std::vector<Box> BoxWatcher::Finish() {
  process_->CloseInput();
  EXPECT_EQ(process_->Wait(30s), 0) << "the box watcher did not end";
  std::string said = ReadFileBytes(output_);
  std::vector<Box> boxes;
  static const std::regex header("([a-z-]+ [a-z-]+) ([0-9]+)\n");
  std::smatch found;
  while (std::regex_search(said, found, header) && found.position(0) == 0) {
    Box box;
    box.flags = found[1];
    box.text = said.substr(found.length(0), std::stoul(found[2]));
    said.erase(0, found.length(0) + box.text.size());
    std::smatch address;
    if (std::regex_search(box.text, address, kAddress)) {
      box.address = static_cast<std::uint32_t>(std::stoul(address[1], nullptr, 16));
      box.text.replace(address.position(1), 8, brisvol::test::kMaskedAddress);
    }
    boxes.push_back(box);
  }
  EXPECT_EQ(said, "") << "the watcher's output is not a list of boxes";
  return boxes;
}

const WineSession* WineTest::session = nullptr;
std::string WineTest::missing;

void WineTest::SetUp() {
  if (session == nullptr) GTEST_SKIP() << missing;
  ASSERT_TRUE(fs::exists(session->WindowsBuild() / "brisvol.exe"))
      << "build the Windows preset first";
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(name.begin(), name.end(), '/', '_');
  dir_ = session->DriveC() / "tests" / name;
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  PlaceExe(dir_);
}

void WineTest::TearDown() {
  std::error_code ignored;
  if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

std::string WineTest::PlaceExe(const fs::path& directory) {
  fs::create_directories(directory);
  fs::copy_file(session->WindowsBuild() / "brisvol.exe", directory / "brisvol.exe",
                fs::copy_options::overwrite_existing);
  exe_ = session->WindowsPath(directory / "brisvol.exe");
  return exe_;
}

Ran WineTest::RunWindows(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& tag, const std::string& locale,
                         const std::string& input, std::chrono::seconds limit) {
  return session->Run(program, arguments, locale, dir_, tag, input, limit);
}

Ran WineTest::Helper(const std::vector<std::string>& arguments, const std::string& locale,
                     std::chrono::seconds limit) {
  return RunWindows(session->HelperProgram(), arguments, "helper", locale, {}, limit);
}

std::unique_ptr<Process> WineTest::StartTalkingHelper(const std::vector<std::string>& arguments,
                                                      const std::string& errorFile) {
  return session->Start(session->HelperProgram(), arguments, kWestern, dir_,
                        Streams::Talking(dir_ / errorFile));
}

void WineTest::PutOnClipboard(const std::string& bytes) {
  WriteFileBytes(dir_ / "clipboard.in", bytes);
  PutFileOnClipboard(dir_ / "clipboard.in");
}

void WineTest::PutFileOnClipboard(const fs::path& path) {
  Ran ran = Helper({"set-text", session->WindowsPath(path)});
  ASSERT_EQ(ran.exitCode, 0) << "cannot set the clipboard: " << ran.error;
}

std::optional<std::string> WineTest::ClipboardText() {
  Ran ran = Helper({"get-text"});
  if (ran.exitCode == 3) return std::nullopt;
  EXPECT_EQ(ran.exitCode, 0) << ran.error;
  return ran.output;
}

std::string WineTest::ClipboardDigest() {
  Ran ran = Helper({"digest"});
  EXPECT_EQ(ran.exitCode, 0) << ran.error;
  return ran.output.substr(0, ran.output.find('\n'));
}

std::vector<unsigned> WineTest::ClipboardFormats() {
  Ran ran = Helper({"formats"});
  EXPECT_EQ(ran.exitCode, 0);
  std::istringstream numbers(ran.output);
  std::vector<unsigned> formats;
  for (unsigned format; numbers >> format;) formats.push_back(format);
  std::sort(formats.begin(), formats.end());
  return formats;
}

std::unique_ptr<Process> WineTest::StartBrisvol(const std::string& locale, const std::string& tag,
                                                const std::vector<std::string>& arguments) {
  Streams streams;
  streams.output = dir_ / (tag + ".out");
  streams.error = dir_ / (tag + ".err");
  return session->Start(exe_, arguments, locale, dir_, streams);
}

Ran WineTest::RunBrisvol(const std::vector<std::string>& arguments, const std::string& locale,
                         std::chrono::seconds limit) {
  return RunWindows(exe_, arguments, "brisvol", locale, {}, limit);
}

std::optional<int> WineTest::RunSilently(const std::vector<std::string>& arguments,
                                         const std::string& locale, std::chrono::seconds limit) {
  Ran ran = RunBrisvol(arguments, locale, limit);
  EXPECT_EQ(ran.output, "");
  EXPECT_EQ(ran.error, "");
  return ran.exitCode;
}

Reported WineTest::RunToReport(const std::string& locale, std::chrono::seconds limit) {
  BoxWatcher watcher(*session, dir_);
  Ran ran = RunBrisvol({}, locale, limit);
  Reported reported{ran.exitCode, watcher.Finish(), ran.output, ran.error};
  // The boxes as seen, for --gtest_output=xml.
  for (const Box& box : reported.boxes) RecordProperty("report_box", box.text);
  return reported;
}

}  // namespace e2e

// The main of every Wine test program: one Wine session for the whole run,
// or the shared session's start, keeper and end (shared_session.h). Without
// wine the tests skip; without anything else the session needs, the program
// fails at once, naming it.
int main(int argc, char** argv) {
  using namespace e2e;
  const std::string program = std::filesystem::path(argv[0]).filename().string();
  if (std::optional<int> exit = SharedSessionCommand(program, argc, argv)) return *exit;
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (!WineInstalled()) {
    WineTest::missing = program + " skipped: wine is not installed";
    std::printf("%s\n", WineTest::missing.c_str());
    return RUN_ALL_TESTS();
  }
  std::unique_ptr<WineSession> wine = SessionOfTheRun(program);
  if (!wine) return 1;
  WineTest::session = wine.get();
  const int result = RUN_ALL_TESTS();
  WineTest::session = nullptr;
  return result;
}
