#include "clipboard/clipboard.h"

#include <cstring>

#include "failure.h"
#include "scoped.h"

namespace brisvol {
namespace {

// The clipboard, open in the owner's name for the lifetime of this object.
class OpenedClipboard {
 public:
  OpenedClipboard(System& system, WindowHandle appWindow)
      : system_(system),
        utility_(system, appWindow == nullptr ? system.CreateUtilityWindow() : nullptr) {
    WindowHandle owner = appWindow != nullptr ? appWindow : utility_.Get();
    if (owner == nullptr || !system.OpenClipboard(owner))
      Raise(system, Text::kClipboardOpen);
  }
  ~OpenedClipboard() { system_.CloseClipboard(); }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;

 private:
  System& system_;
  ScopedWindow utility_;  // made when the application window is missing; destroyed after the close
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

// The text, read while the clipboard is open.
std::string CopyText(System& system, WindowHandle owner) {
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

}  // namespace

ClipboardRead ReadClipboardText(System& system, WindowHandle owner) {
  std::string text = CopyText(system, owner);
  return {std::move(text), system.ClipboardSequenceNumber()};
}

void WriteClipboardText(System& system, WindowHandle owner, std::string_view text,
                        std::uint32_t readSequence) {
  const std::size_t size = text.size() + 1;
  OpenedClipboard clipboard(system, owner);
  // While it is open no other program can change it: the check holds for the write.
  if (system.ClipboardSequenceNumber() != readSequence)
    Raise(system, Text::kClipboardChanged);
  ScopedBlock block(system, system.GlobalAlloc(kGmemMoveable | kGmemDdeshare, size));
  if (block.Get() == nullptr) RaiseOutOfMemory();
  LockedBlock locked(system, block.Get());
  if (locked.Data() == nullptr) RaiseOutOfMemory();
  std::memcpy(locked.Data(), text.data(), text.size());
  locked.Data()[text.size()] = '\0';
  system.EmptyClipboard();
  if (system.SetClipboardData(kCfText, block.Get()) == nullptr)
    Raise(system, Text::kClipboardSet);
  block.HandOver();
}

}  // namespace brisvol
