// A simulated Windows for the run and the clipboard: it keeps files, a
// clipboard with its blocks, windows and message boxes in memory, records
// every call, can make any call fail or let another program act at it, and
// tells what was left held.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "system.h"

namespace brisvol::sim {

// Thrown where the real system would take a failure over for good.
struct LeftToSystem {
  const void* address;
};

struct Block {
  std::string bytes;
  int locks = 0;
  bool freed = false;
  bool onClipboard = false;  // owned by the system
};

struct Box {
  std::u16string text;
  std::u16string title;
  unsigned flags;
  bool clipboardOpen;  // the state of things while the box was up
  int filesOpen;
};

struct File {
  std::string content;
  bool directory = false;
  bool heldForWriting = false;             // another program holds it open
  std::optional<std::uint64_t> size;       // what the size query says, if not the content's
  std::optional<std::uint32_t> delivered;  // what a read delivers, if less than asked
};

class SimSystem final : public System {
 public:
  SimSystem();
  ~SimSystem() override;

  // The `occurrence`-th call (from 1) named `call` fails; 0: every one.
  // Problems() tells of each failure so armed that never happened.
  void Fail(const std::string& call, int occurrence = 1);
  // Another program acting at a moment of the run: `action` runs when the
  // `occurrence`-th call (from 1) named `call` is made, before that call
  // does anything. Problems() tells of each action that never ran.
  void When(const std::string& call, int occurrence, std::function<void()> action);

  // As another program would: the clipboard then holds only this. Each
  // raises the clipboard's sequence number, as the program's own emptying
  // and handover do.
  void PutClipboardText(std::string bytesWithNul);
  void PutClipboardBitmap();
  std::map<unsigned, std::string> Clipboard() const;  // format -> the block's bytes
  // The CF_TEXT text up to its NUL, if there is one.
  std::optional<std::string> ClipboardText() const;

  // What the process still holds, misuses seen and the armed failures that
  // never happened; empty when all is well.
  std::vector<std::string> Problems() const;
  // Only the armed failures that never happened: the call never came, or
  // came fewer times than the occurrence asks for.
  std::vector<std::string> FailuresNotInjected() const;

  // The world, set up by the tests.
  std::u16string modulePath = u"C:\\Tools\\brisvol\\brisvol.exe";
  std::map<std::u16string, File> files;
  std::uint32_t threadLocale = 0x0409;
  std::string localeCodePage = "1252";
  unsigned ansiCodePage = 1252;
  bool filterExecutesHandler = true;  // false: a debugger is attached

  // What happened.
  std::vector<std::string> calls;
  std::vector<Box> boxes;
  std::vector<std::size_t> allocationSizes;  // GlobalAlloc requests

  // System.
  std::size_t LoadText(Text id, char16_t* buffer, std::size_t capacity) override;
  std::uint32_t ThreadLocale() override;
  std::string DefaultAnsiCodePage(std::uint32_t locale) override;
  unsigned AnsiCodePage() override;
  std::optional<std::vector<LeadBytes::Range>> LeadByteRanges(unsigned codePage) override;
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
  bool Called(const std::string& call);  // logs the call; true when it is to fail
  Block* NewBlock(std::string bytes, bool onClipboard);
  Block* Find(MemoryBlock block);
  void Misuse(std::string what) { misuses_.push_back(std::move(what)); }

  std::map<std::string, std::set<int>> failing_;
  std::map<std::pair<std::string, int>, std::function<void()>> actions_;
  std::map<std::string, int> counts_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::map<unsigned, Block*> clipboard_;
  WindowHandle clipboardOwner_ = nullptr;
  WindowHandle openedBy_ = nullptr;
  bool open_ = false;
  std::uint32_t sequence_ = 0x51;
  bool classRegistered_ = false;
  std::set<std::uintptr_t> windows_;
  std::uintptr_t nextWindow_ = 0x100;
  struct OpenFile {
    std::u16string path;
    bool open;
  };
  std::vector<std::unique_ptr<OpenFile>> handles_;
  int filesOpen_ = 0;
  std::vector<std::string> misuses_;
};

}  // namespace brisvol::sim
