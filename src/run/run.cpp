#include "run/run.h"

#include <new>
#include <optional>
#include <stdexcept>

#include "clipboard/clipboard.h"
#include "failure.h"
#include "run/attribute_file.h"
#include "run/locale.h"
#include "run/report.h"
#include "scoped.h"
#include "table/html_table.h"

namespace brisvol {
namespace {

// What start-up makes, in the order of making; the destructor is the exit
// sequence and releases it in reverse. A failure in the constructor releases
// what was made so far.
class Application {
 public:
  explicit Application(System& system)
      : outOfMemory_(system),
        lead_(LeadBytesOfThreadLocale(system)),
        windowClass_(system),
        window_(system, system.CreateAppWindow()) {}

  const Failure& OutOfMemory() const { return outOfMemory_.Get(); }
  const LeadBytes& Lead() const { return lead_; }
  WindowHandle Window() const { return window_.Get(); }

 private:
  struct WindowClass {
    explicit WindowClass(System& system) : system(system) {
      if (!system.RegisterAppClass())
        Raise(system, Text::kWindowClass);
    }
    ~WindowClass() { system.UnregisterAppClass(); }
    System& system;
  };

  PreparedOutOfMemory outOfMemory_;
  LeadBytes lead_;
  WindowClass windowClass_;
  ScopedWindow window_;  // missing when it could not be made: the clipboard then does without
};

void Convert(System& system, const Application& app) {
  std::string attributes = LoadTableAttributes(system, app.Lead());
  ClipboardRead cells = ReadClipboardText(system, app.Window());
  std::string table = BuildHtmlTable(attributes, cells.text, app.Lead());
  std::string().swap(cells.text);  // the clipboard block needs the room more
  WriteClipboardText(system, app.Window(), table, cells.sequence);
}

// The failure to report for a library exception that the run met rather
// than raised.
Failure FromLibrary(const std::exception& failure, const Application& app) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
      dynamic_cast<const std::length_error*>(&failure) != nullptr)
    return app.OutOfMemory();
  std::string_view what = failure.what();
  return Failure(kLibraryFailureClass, std::u16string(what.begin(), what.end()));
}

const void* CodeAddress() { return reinterpret_cast<const void*>(&RunConversion); }

}  // namespace

// A raised failure has met the system's filter where it was raised; a
// library exception meets it here, before its report.
int RunConversion(System& system) {
  std::optional<Application> app;
  try {
    app.emplace(system);
  } catch (const Failure& failure) {
    return ReportStartupError(system, failure.Address());
  } catch (const std::exception&) {
    MeetFilter(system, CodeAddress());
    return ReportStartupError(system, CodeAddress());
  }

  try {
    Convert(system, *app);
    return 0;
  } catch (const Failure& failure) {
    return ReportFailure(system, failure);
  } catch (const std::exception& exception) {
    const Failure failure = FromLibrary(exception, *app);
    MeetFilter(system, failure.Address());
    return ReportFailure(system, failure);
  }
}

}  // namespace brisvol
