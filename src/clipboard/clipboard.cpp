#include "clipboard/clipboard.h"

#include <cstring>

#include "run/attribute_file.h"
#include "run/failure.h"

namespace brisvol {
namespace {

// The window made for one open when the application window is missing.
class UtilityWindow {
 public:
  UtilityWindow(System& system, bool wanted)
      : system_(system), handle_(wanted ? system.CreateUtilityWindow() : nullptr) {}
  ~UtilityWindow() {
    if (handle_ != nullptr) system_.DestroyWindow(handle_);
  }
  UtilityWindow(const UtilityWindow&) = delete;
  UtilityWindow& operator=(const UtilityWindow&) = delete;
  WindowHandle Handle() const { return handle_; }

 private:
  System& system_;
  WindowHandle handle_;
};

// The clipboard, open in the owner's name for the lifetime of this object.
class OpenedClipboard {
 public:
  OpenedClipboard(System& system, WindowHandle appWindow)
      : system_(system), utility_(system, appWindow == nullptr) {
    WindowHandle owner = appWindow != nullptr ? appWindow : utility_.Handle();
    if (owner == nullptr || !system.OpenClipboard(owner))
      Raise(Exception(LoadTextString(system, Text::kClipboardOpen)));
  }
  ~OpenedClipboard() { system_.CloseClipboard(); }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;

 private:
  System& system_;
  UtilityWindow utility_;  // destroyed after the clipboard is closed
};

// A block locked for the lifetime of this object; unlocked whatever the lock
// returned.
class LockedBlock {
 public:
  LockedBlock(System& system, MemoryBlock block)
      : system_(system), block_(block), data_(system.GlobalLock(block)) {}
  ~LockedBlock() { system_.GlobalUnlock(block_); }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  char* Data() const { return data_; }

 private:
  System& system_;
  MemoryBlock block_;
  char* data_;
};

// A block the process owns until it is handed to the clipboard; freed if it
// never was.
class OwnedBlock {
 public:
  OwnedBlock(System& system, MemoryBlock block) : system_(system), block_(block) {}
  ~OwnedBlock() {
    if (block_ != nullptr) system_.GlobalFree(block_);
  }
  OwnedBlock(const OwnedBlock&) = delete;
  OwnedBlock& operator=(const OwnedBlock&) = delete;
  MemoryBlock Handle() const { return block_; }
  void HandOver() { block_ = nullptr; }

 private:
  System& system_;
  MemoryBlock block_;
};

}  // namespace

std::string ReadClipboardText(System& system, WindowHandle owner) {
  OpenedClipboard clipboard(system, owner);
  MemoryBlock block = system.GetClipboardData(kCfText);
  if (block == nullptr) return {};
  LockedBlock locked(system, block);
  if (locked.Data() == nullptr) return {};
  std::size_t size = system.GlobalSize(block);
  const void* nul = std::memchr(locked.Data(), '\0', size);
  std::size_t length = nul != nullptr ? static_cast<const char*>(nul) - locked.Data() : size;
  return std::string(locked.Data(), length);
}

void WriteClipboardText(System& system, WindowHandle owner, std::string_view text) {
  const std::size_t size = text.size() + 1;
  OpenedClipboard clipboard(system, owner);
  OwnedBlock block(system, system.GlobalAlloc(kGmemMoveable | kGmemDdeshare, size));
  if (block.Handle() == nullptr) RaiseOutOfMemory();
  LockedBlock locked(system, block.Handle());
  if (locked.Data() == nullptr) RaiseOutOfMemory();
  std::memcpy(locked.Data(), text.data(), text.size());
  locked.Data()[text.size()] = '\0';
  system.EmptyClipboard();
  if (system.SetClipboardData(kCfText, block.Handle()) == nullptr)
    Raise(Exception(LoadTextString(system, Text::kClipboardSet)));
  block.HandOver();
}

}  // namespace brisvol
