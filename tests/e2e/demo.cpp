// brisvol-demo SHEET INI: a real run of brisvol.exe under Wine, in the same
// private Wine session the tests use: the cells of SHEET on its clipboard,
// INI as brisvol.ini beside the exe, the clipboard before and after.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "process.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;

// The clipboard's text with its CR LF shown as line breaks.
void ShowClipboard(const e2e::WineSession& session, const fs::path& directory) {
  e2e::Ran ran = session.Run(session.HelperProgram(), {"get-text"}, e2e::kWestern, directory,
                             "clipboard");
  std::string text;
  for (char byte : ran.output)
    if (byte != '\r') text += byte;
  std::printf("%s\n", text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: brisvol-demo SHEET INI\n");
    return 2;
  }
  if (!fs::exists(fs::path(BRISVOL_WINDOWS_BUILD) / "brisvol.exe")) {
    std::fprintf(stderr, "demo: build brisvol.exe first (make build-windows)\n");
    return 1;
  }

  std::printf("== making a private Wine environment (takes half a minute)\n");
  std::fflush(stdout);
  std::unique_ptr<e2e::WineSession> started = e2e::StartWineSession("demo");
  if (!started) return 1;
  const e2e::WineSession& session = *started;
  const fs::path app = session.DriveC() / "brisvol";
  fs::create_directories(app);
  fs::copy_file(session.WindowsBuild() / "brisvol.exe", app / "brisvol.exe");
  fs::copy_file(argv[2], app / "brisvol.ini");
  fs::copy_file(argv[1], session.Scratch() / "sheet.txt");

  e2e::Ran set = session.Run(session.HelperProgram(),
                             {"set-text", session.WindowsPath(session.Scratch() / "sheet.txt")},
                             e2e::kWestern, session.Scratch(), "set");
  if (set.exitCode != 0) {
    std::fprintf(stderr, "demo: cannot put the cells on the clipboard: %s\n", set.error.c_str());
    return 1;
  }
  std::printf("== the clipboard before: %s, as a spreadsheet copies cells\n", argv[1]);
  ShowClipboard(session, session.Scratch());
  std::printf("== C:\\brisvol\\brisvol.ini\n%s", e2e::ReadFileBytes(argv[2]).c_str());
  std::printf("== running C:\\brisvol\\brisvol.exe\n");
  std::fflush(stdout);
  e2e::Ran ran = session.Run(session.WindowsPath(app / "brisvol.exe"), {}, e2e::kWestern,
                             session.Scratch(), "brisvol");
  std::printf("%s%sexit code %s\n", ran.output.c_str(), ran.error.c_str(),
              ran.exitCode ? std::to_string(*ran.exitCode).c_str() : "none (stopped after 2 min)");
  std::printf("== the clipboard after\n");
  ShowClipboard(session, session.Scratch());
  return 0;
}
