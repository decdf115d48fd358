// The one place where the program meets the operating system.
//
// Every system service the run uses is one call here, with the arguments and
// results of the Win32 call behind it. Windows implements it with the real
// calls (win/win_system.cpp); the tests implement it with a simulated system
// that records every call and can make any of them fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/lead_bytes.h"
#include "texts.h"

namespace brisvol {

using FileHandle = void*;  // an open file; nullptr when the open failed
using MemoryBlock = void*;  // a global memory block; nullptr when there is none
using WindowHandle = void*;  // a window; nullptr when there is none

inline constexpr unsigned kCfText = 1;
inline constexpr unsigned kGmemMoveable = 0x0002;
inline constexpr unsigned kGmemDdeshare = 0x2000;
inline constexpr unsigned kMbOk = 0x0000;
inline constexpr unsigned kMbIconError = 0x0010;
inline constexpr unsigned kMbTaskModal = 0x2000;

enum class EntryKind { kNone, kDirectory, kFile };

// Where an address lies: the module whose image holds it.
struct ModuleOfAddress {
  std::uintptr_t base;
};

// The locale part of the seam (GetThreadLocale, GetLocaleInfoA with
// LOCALE_IDEFAULTANSICODEPAGE, GetACP, GetCPInfo): what the lead bytes are
// found from, alone, for brisvol-pipe.exe, which needs no more of the system.
class SystemLocale {
 public:
  virtual ~SystemLocale() = default;

  virtual std::uint32_t ThreadLocale() = 0;
  virtual std::string DefaultAnsiCodePage(std::uint32_t locale) = 0;
  virtual unsigned AnsiCodePage() = 0;
  virtual std::optional<std::vector<LeadBytes::Range>> LeadByteRanges(unsigned codePage) = 0;
};

class System : public SystemLocale {
 public:
  // Resources. Copies the text into `buffer` (at most `capacity` - 1 units and
  // a NUL); returns the units copied. Allocates nothing.
  virtual std::size_t LoadText(Text id, char16_t* buffer, std::size_t capacity) = 0;

  // The application window (RegisterClassA, CreateWindowExA, DestroyWindow,
  // UnregisterClassA) and the utility window made when it is missing.
  virtual bool RegisterAppClass() = 0;
  virtual void UnregisterAppClass() = 0;
  virtual WindowHandle CreateAppWindow() = 0;
  virtual WindowHandle CreateUtilityWindow() = 0;
  virtual void DestroyWindow(WindowHandle window) = 0;

  // The executable and its files. ModuleFileName is the whole path of the
  // running executable, however long (GetModuleFileNameW).
  virtual std::u16string ModuleFileName() = 0;
  virtual EntryKind FindEntry(const std::u16string& path) = 0;  // FindFirstFileW, FindClose
  virtual FileHandle OpenForReading(const std::u16string& path) = 0;  // CreateFileW
  virtual std::optional<std::uint64_t> FileSize(FileHandle file) = 0;  // GetFileSizeEx
  // ReadFile: false when the read failed; `got` is what was delivered.
  virtual bool ReadFile(FileHandle file, char* buffer, std::uint32_t size, std::uint32_t& got) = 0;
  virtual void CloseHandle(FileHandle file) = 0;

  // The clipboard and global memory.
  virtual bool OpenClipboard(WindowHandle owner) = 0;
  virtual void CloseClipboard() = 0;
  virtual MemoryBlock GetClipboardData(unsigned format) = 0;
  virtual void EmptyClipboard() = 0;
  virtual MemoryBlock SetClipboardData(unsigned format, MemoryBlock block) = 0;
  // GetClipboardSequenceNumber: raised by every change of the clipboard's
  // contents, by any program; 0 for a process without access to it.
  virtual std::uint32_t ClipboardSequenceNumber() = 0;
  virtual MemoryBlock GlobalAlloc(unsigned flags, std::size_t size) = 0;
  virtual char* GlobalLock(MemoryBlock block) = 0;
  virtual void GlobalUnlock(MemoryBlock block) = 0;
  virtual std::size_t GlobalSize(MemoryBlock block) = 0;
  virtual void GlobalFree(MemoryBlock block) = 0;

  // The failure report. OfferToFilter passes the failure to
  // UnhandledExceptionFilter and says whether the program may report it
  // (false: EXCEPTION_CONTINUE_SEARCH). LeaveToSystem hands it to the system
  // for good and does not come back.
  virtual bool OfferToFilter(const void* failureAddress) = 0;
  [[noreturn]] virtual void LeaveToSystem(const void* failureAddress) = 0;
  // VirtualQuery and GetModuleFileNameW: the module whose image starts at the
  // allocation base of committed memory holding `address`, its path copied
  // into `path` (cut to `capacity` - 1 units). Allocates nothing.
  virtual std::optional<ModuleOfAddress> ModuleOf(const void* address, char16_t* path,
                                                  std::size_t capacity) = 0;
  // GetModuleFileNameW of the executable into `path`. Allocates nothing.
  virtual void ExecutablePath(char16_t* path, std::size_t capacity) = 0;
  virtual void ShowMessageBox(const char16_t* text, const char16_t* title, unsigned flags) = 0;
};

// A string resource as a string (allocates; the report uses LoadText).
inline std::u16string LoadTextString(System& system, Text id) {
  char16_t buffer[1024];
  std::size_t length = system.LoadText(id, buffer, std::size(buffer));
  return std::u16string(buffer, length);
}

}  // namespace brisvol
