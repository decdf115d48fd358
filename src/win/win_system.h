// The system seam on Windows: every call is the real Win32 call.
#pragma once

#include "system.h"
#include "win/win_locale.h"

namespace brisvol {

class WinSystem final : public System {
 public:
  // `instance` is the module instance of the executable (an HINSTANCE).
  explicit WinSystem(void* instance) : instance_(instance) {}

  std::size_t LoadText(Text id, char16_t* buffer, std::size_t capacity) override;

  // The locale, as brisvol-pipe.exe finds it too.
  std::uint32_t ThreadLocale() override { return locale_.ThreadLocale(); }
  std::string DefaultAnsiCodePage(std::uint32_t locale) override {
    return locale_.DefaultAnsiCodePage(locale);
  }
  unsigned AnsiCodePage() override { return locale_.AnsiCodePage(); }
  std::optional<std::vector<LeadBytes::Range>> LeadByteRanges(unsigned codePage) override {
    return locale_.LeadByteRanges(codePage);
  }

  bool RegisterAppClass() override;
  void UnregisterAppClass() override;
  WindowHandle CreateAppWindow() override;
  WindowHandle CreateUtilityWindow() override;
  void DestroyWindow(WindowHandle window) override;

  std::u16string ModuleFileName() override;
  EntryKind FindEntry(const std::u16string& path) override;
  FileHandle OpenForReading(const std::u16string& path) override;
  std::optional<std::uint64_t> FileSize(FileHandle file) override;
  bool ReadFile(FileHandle file, char* buffer, std::uint32_t size, std::uint32_t& got) override;
  void CloseHandle(FileHandle file) override;

  bool OpenClipboard(WindowHandle owner) override;
  void CloseClipboard() override;
  MemoryBlock GetClipboardData(unsigned format) override;
  void EmptyClipboard() override;
  MemoryBlock SetClipboardData(unsigned format, MemoryBlock block) override;
  std::uint32_t ClipboardSequenceNumber() override;
  MemoryBlock GlobalAlloc(unsigned flags, std::size_t size) override;
  char* GlobalLock(MemoryBlock block) override;
  void GlobalUnlock(MemoryBlock block) override;
  std::size_t GlobalSize(MemoryBlock block) override;
  void GlobalFree(MemoryBlock block) override;

  bool OfferToFilter(const void* failureAddress) override;
  [[noreturn]] void LeaveToSystem(const void* failureAddress) override;
  std::optional<ModuleOfAddress> ModuleOf(const void* address, char16_t* path,
                                          std::size_t capacity) override;
  void ExecutablePath(char16_t* path, std::size_t capacity) override;
  void ShowMessageBox(const char16_t* text, const char16_t* title, unsigned flags) override;

 private:
  void* instance_;
  WinLocale locale_;
};

}  // namespace brisvol
