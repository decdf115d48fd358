#include "run/run.h"

#include <new>
#include <optional>
#include <stdexcept>

#include "clipboard/clipboard.h"
#include "run/attribute_file.h"
#include "run/failure.h"
#include "run/locale.h"
#include "run/report.h"
#include "scoped.h"
#include "table/html_table.h"

namespace brisvol {
namespace {

// What start-up makes, in the order of making; the destructor is the exit
// sequence and releases it in reverse. A failure in the constructor releases
// what was made so far, the installed failure handler included.
class Application final : public FailureHandler {
 public:
  explicit Application(System& system)
      : system_(system),
        installed_(this),
        outOfMemory_(LoadTextString(system, Text::kOutOfMemory)),
        lead_(LeadBytesOfThreadLocale(system)),
        windowClass_(system),
        window_(system, system.CreateAppWindow()) {}

  void Offer(const Exception& failure) override { OfferToSystem(system_, failure.Address()); }
  const EOutOfMemory& PreparedOutOfMemory() const override { return outOfMemory_; }

  const LeadBytes& Lead() const { return lead_; }
  WindowHandle Window() const { return window_.Get(); }

 private:
  struct Installation {
    explicit Installation(FailureHandler* handler) { InstallFailureHandler(handler); }
    ~Installation() { InstallFailureHandler(nullptr); }
  };
  struct WindowClass {
    explicit WindowClass(System& system) : system(system) {
      if (!system.RegisterAppClass())
        Raise(EOutOfResources(LoadTextString(system, Text::kWindowClass)));
    }
    ~WindowClass() { system.UnregisterAppClass(); }
    System& system;
  };

  System& system_;
  Installation installed_;
  EOutOfMemory outOfMemory_;
  LeadBytes lead_;
  WindowClass windowClass_;
  ScopedWindow window_;  // missing when it could not be made: the clipboard then does without
};

void Convert(System& system, const Application& app) {
  std::string attributes = LoadTableAttributes(system, app.Lead());
  std::string cells = ReadClipboardText(system, app.Window());
  std::string table = BuildHtmlTable(attributes, cells, app.Lead());
  std::string().swap(cells);  // the clipboard block needs the room more
  WriteClipboardText(system, app.Window(), table);
}

// A failure the run met as a library exception rather than raised by us.
bool IsOutOfMemory(const std::exception& failure) {
  return dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
         dynamic_cast<const std::length_error*>(&failure) != nullptr;
}

const void* CodeAddress() { return reinterpret_cast<const void*>(&RunConversion); }

}  // namespace

int RunConversion(System& system) {
  std::optional<Application> app;
  try {
    app.emplace(system);
  } catch (const Exception& failure) {
    return ReportStartupError(system, failure.Address(), failure.Offered());
  } catch (const std::exception&) {
    return ReportStartupError(system, CodeAddress(), false);
  }

  try {
    Convert(system, *app);
    return 0;
  } catch (const Exception& failure) {
    return ReportFailure(system, failure);
  } catch (const std::exception& failure) {
    if (IsOutOfMemory(failure)) return ReportFailure(system, app->PreparedOutOfMemory());
    std::string_view what = failure.what();
    return ReportFailure(system, Exception(std::u16string(what.begin(), what.end())));
  }
}

}  // namespace brisvol
