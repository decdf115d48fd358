#include "sim/sim_system.h"

#include <algorithm>
#include <cstring>

#include "sim/alloc_faults.h"

namespace brisvol::sim {
namespace {

constexpr unsigned kCfBitmap = 2;

std::size_t CopyCut(std::u16string_view text, char16_t* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  std::size_t length = std::min(text.size(), capacity - 1);
  std::copy_n(text.data(), length, buffer);
  buffer[length] = u'\0';
  return length;
}

WindowHandle AsWindow(std::uintptr_t id) { return reinterpret_cast<WindowHandle>(id); }

}  // namespace

SimSystem::SimSystem() = default;
SimSystem::~SimSystem() = default;

void SimSystem::Fail(const std::string& call, int occurrence) { failing_[call].insert(occurrence); }

void SimSystem::When(const std::string& call, int occurrence, std::function<void()> action) {
  actions_[{call, occurrence}] = std::move(action);
}

bool SimSystem::Called(const std::string& call) {
  calls.push_back(call);
  int count = ++counts_[call];
  if (auto action = actions_.find({call, count}); action != actions_.end()) {
    std::function<void()> act = std::move(action->second);
    actions_.erase(action);
    act();
  }
  auto it = failing_.find(call);
  return it != failing_.end() && (it->second.count(count) > 0 || it->second.count(0) > 0);
}

Block* SimSystem::NewBlock(std::string bytes, bool onClipboard) {
  blocks_.push_back(std::make_unique<Block>());
  blocks_.back()->bytes = std::move(bytes);
  blocks_.back()->onClipboard = onClipboard;
  return blocks_.back().get();
}

Block* SimSystem::Find(MemoryBlock handle) {
  for (auto& block : blocks_)
    if (block.get() == handle) return block.get();
  Misuse("a memory block that was never allocated");
  return nullptr;
}

void SimSystem::PutClipboardText(std::string bytesWithNul) {
  AllocationFaults::Suspended suspended;
  if (open_) Misuse("another program wrote to the clipboard while it was open");
  ++sequence_;
  for (auto& [format, block] : clipboard_) block->freed = true;
  clipboard_.clear();
  clipboard_[kCfText] = NewBlock(std::move(bytesWithNul), true);
  clipboardOwner_ = AsWindow(0xABC);  // another program's window
}

void SimSystem::PutClipboardBitmap() {
  AllocationFaults::Suspended suspended;
  if (open_) Misuse("another program wrote to the clipboard while it was open");
  ++sequence_;
  for (auto& [format, block] : clipboard_) block->freed = true;
  clipboard_.clear();
  clipboard_[kCfBitmap] = NewBlock("BM", true);
}

std::map<unsigned, std::string> SimSystem::Clipboard() const {
  std::map<unsigned, std::string> contents;
  for (const auto& [format, block] : clipboard_) contents[format] = block->bytes;
  return contents;
}

std::optional<std::string> SimSystem::ClipboardText() const {
  auto it = clipboard_.find(kCfText);
  if (it == clipboard_.end()) return std::nullopt;
  const std::string& bytes = it->second->bytes;
  return bytes.substr(0, bytes.find('\0'));
}

std::vector<std::string> SimSystem::FailuresNotInjected() const {
  std::vector<std::string> missed;
  for (const auto& [call, occurrences] : failing_) {
    auto it = counts_.find(call);
    const int count = it == counts_.end() ? 0 : it->second;
    for (int occurrence : occurrences)
      if (count < std::max(occurrence, 1))
        missed.push_back(call + " #" + std::to_string(occurrence) + " armed to fail, but called " +
                         std::to_string(count) + " times");
  }
  for (const auto& [when, action] : actions_)
    missed.push_back(when.first + " #" + std::to_string(when.second) +
                     " armed with an action, but never called so often");
  return missed;
}

std::vector<std::string> SimSystem::Problems() const {
  std::vector<std::string> problems = misuses_;
  for (std::string& missed : FailuresNotInjected()) problems.push_back(std::move(missed));
  if (open_) problems.push_back("the clipboard is still open");
  if (filesOpen_ != 0) problems.push_back("a file is still open");
  if (!windows_.empty()) problems.push_back("a window still exists");
  if (classRegistered_) problems.push_back("the window class is still registered");
  for (const auto& block : blocks_) {
    if (block->locks != 0) problems.push_back("a block is still locked");
    if (!block->freed && !block->onClipboard) problems.push_back("a block was neither freed nor handed over");
  }
  return problems;
}

std::size_t SimSystem::LoadText(Text id, char16_t* buffer, std::size_t capacity) {
  AllocationFaults::Suspended suspended;
  if (Called("LoadString")) return CopyCut(u"", buffer, capacity);
  return CopyCut(TextOf(id), buffer, capacity);
}

std::uint32_t SimSystem::ThreadLocale() {
  AllocationFaults::Suspended suspended;
  Called("GetThreadLocale");
  return threadLocale;
}

std::string SimSystem::DefaultAnsiCodePage(std::uint32_t) {
  AllocationFaults::Suspended suspended;
  if (Called("GetLocaleInfoA")) return "";
  return localeCodePage;
}

unsigned SimSystem::AnsiCodePage() {
  AllocationFaults::Suspended suspended;
  Called("GetACP");
  return ansiCodePage;
}

std::optional<std::vector<LeadBytes::Range>> SimSystem::LeadByteRanges(unsigned codePage) {
  AllocationFaults::Suspended suspended;
  if (Called("GetCPInfo")) return std::nullopt;
  if (codePage == 0) codePage = ansiCodePage;  // CP_ACP
  if (codePage >= 1250 && codePage <= 1254) return std::vector<LeadBytes::Range>{};
  std::optional<LeadBytes> known = LeadBytes::OfKnownCodePage(codePage);
  if (!known) return std::nullopt;
  return known->Ranges();  // as GetCPInfo gives them: runs of values, in order
}

bool SimSystem::RegisterAppClass() {
  AllocationFaults::Suspended suspended;
  if (Called("RegisterClassA")) return false;
  if (classRegistered_) Misuse("the window class registered twice");
  classRegistered_ = true;
  return true;
}

void SimSystem::UnregisterAppClass() {
  AllocationFaults::Suspended suspended;
  Called("UnregisterClassA");
  if (!classRegistered_) Misuse("a window class unregistered that was not registered");
  classRegistered_ = false;
}

WindowHandle SimSystem::CreateAppWindow() {
  AllocationFaults::Suspended suspended;
  if (Called("CreateWindowExA(app)")) return nullptr;
  windows_.insert(nextWindow_);
  return AsWindow(nextWindow_++);
}

WindowHandle SimSystem::CreateUtilityWindow() {
  AllocationFaults::Suspended suspended;
  if (Called("CreateWindowExA(utility)")) return nullptr;
  windows_.insert(nextWindow_);
  return AsWindow(nextWindow_++);
}

void SimSystem::DestroyWindow(WindowHandle window) {
  AllocationFaults::Suspended suspended;
  Called("DestroyWindow");
  if (windows_.erase(reinterpret_cast<std::uintptr_t>(window)) == 0)
    Misuse("a window destroyed that does not exist");
}

std::u16string SimSystem::ModuleFileName() {
  AllocationFaults::Suspended suspended;
  if (Called("GetModuleFileNameW(whole)")) return u"";
  return modulePath;
}

EntryKind SimSystem::FindEntry(const std::u16string& path) {
  AllocationFaults::Suspended suspended;
  if (Called("FindFirstFileW")) return EntryKind::kNone;
  auto it = files.find(path);
  if (it == files.end()) return EntryKind::kNone;
  return it->second.directory ? EntryKind::kDirectory : EntryKind::kFile;
}

FileHandle SimSystem::OpenForReading(const std::u16string& path) {
  AllocationFaults::Suspended suspended;
  if (Called("CreateFileW")) return nullptr;
  auto it = files.find(path);
  if (it == files.end() || it->second.directory || it->second.heldForWriting) return nullptr;
  handles_.push_back(std::make_unique<OpenFile>(OpenFile{path, true}));
  ++filesOpen_;
  return handles_.back().get();
}

std::optional<std::uint64_t> SimSystem::FileSize(FileHandle file) {
  AllocationFaults::Suspended suspended;
  if (Called("GetFileSizeEx")) return std::nullopt;
  const File& entry = files.at(static_cast<OpenFile*>(file)->path);
  return entry.size.value_or(entry.content.size());
}

bool SimSystem::ReadFile(FileHandle file, char* buffer, std::uint32_t size, std::uint32_t& got) {
  AllocationFaults::Suspended suspended;
  got = 0;
  if (Called("ReadFile")) return false;
  const File& entry = files.at(static_cast<OpenFile*>(file)->path);
  std::size_t available = std::min<std::size_t>(entry.content.size(), entry.delivered.value_or(size));
  got = static_cast<std::uint32_t>(std::min<std::size_t>(size, available));
  std::memcpy(buffer, entry.content.data(), got);
  return true;
}

void SimSystem::CloseHandle(FileHandle file) {
  AllocationFaults::Suspended suspended;
  Called("CloseHandle");
  auto* open = static_cast<OpenFile*>(file);
  if (!open->open) Misuse("a file closed twice");
  open->open = false;
  --filesOpen_;
}

bool SimSystem::OpenClipboard(WindowHandle owner) {
  AllocationFaults::Suspended suspended;
  if (Called("OpenClipboard")) return false;
  if (owner == nullptr) Misuse("the clipboard opened in the name of no window");
  if (open_) Misuse("the clipboard opened twice");
  open_ = true;
  openedBy_ = owner;
  return true;
}

void SimSystem::CloseClipboard() {
  AllocationFaults::Suspended suspended;
  Called("CloseClipboard");
  if (!open_) Misuse("the clipboard closed while not open");
  open_ = false;
}

MemoryBlock SimSystem::GetClipboardData(unsigned format) {
  AllocationFaults::Suspended suspended;
  if (Called("GetClipboardData")) return nullptr;
  if (!open_) Misuse("clipboard data asked for while the clipboard is closed");
  auto it = clipboard_.find(format);
  return it == clipboard_.end() ? nullptr : it->second;
}

void SimSystem::EmptyClipboard() {
  AllocationFaults::Suspended suspended;
  Called("EmptyClipboard");
  if (!open_) return Misuse("the clipboard emptied while closed");
  for (auto& [format, block] : clipboard_) block->freed = true;
  clipboard_.clear();
  clipboardOwner_ = openedBy_;
  ++sequence_;
}

MemoryBlock SimSystem::SetClipboardData(unsigned format, MemoryBlock handle) {
  AllocationFaults::Suspended suspended;
  if (Called("SetClipboardData") || !open_) return nullptr;
  Block* block = Find(handle);
  if (block == nullptr || block->freed) return nullptr;
  if (auto old = clipboard_.find(format); old != clipboard_.end()) old->second->freed = true;
  block->onClipboard = true;
  clipboard_[format] = block;
  ++sequence_;
  return handle;
}

std::uint32_t SimSystem::ClipboardSequenceNumber() {
  AllocationFaults::Suspended suspended;
  if (Called("GetClipboardSequenceNumber")) return 0;  // as without access to it
  return sequence_;
}

MemoryBlock SimSystem::GlobalAlloc(unsigned flags, std::size_t size) {
  AllocationFaults::Suspended suspended;
  if (Called("GlobalAlloc")) return nullptr;
  if (flags != (kGmemMoveable | kGmemDdeshare)) Misuse("a block allocated with other flags");
  allocationSizes.push_back(size);
  return NewBlock(std::string(size, '\xCC'), false);
}

char* SimSystem::GlobalLock(MemoryBlock handle) {
  AllocationFaults::Suspended suspended;
  if (Called("GlobalLock")) return nullptr;
  Block* block = Find(handle);
  if (block == nullptr || block->freed) return nullptr;
  ++block->locks;
  return block->bytes.data();
}

void SimSystem::GlobalUnlock(MemoryBlock handle) {
  AllocationFaults::Suspended suspended;
  Called("GlobalUnlock");
  if (Block* block = Find(handle); block != nullptr && block->locks > 0) --block->locks;
}

std::size_t SimSystem::GlobalSize(MemoryBlock handle) {
  AllocationFaults::Suspended suspended;
  Called("GlobalSize");
  Block* block = Find(handle);
  return block == nullptr ? 0 : block->bytes.size();
}

void SimSystem::GlobalFree(MemoryBlock handle) {
  AllocationFaults::Suspended suspended;
  Called("GlobalFree");
  Block* block = Find(handle);
  if (block == nullptr) return;
  if (block->onClipboard) Misuse("a block freed that belongs to the clipboard");
  if (block->freed) Misuse("a block freed twice");
  block->freed = true;
}

bool SimSystem::OfferToFilter(const void*) {
  AllocationFaults::Suspended suspended;
  Called("UnhandledExceptionFilter");
  return filterExecutesHandler;
}

void SimSystem::LeaveToSystem(const void* failureAddress) {
  AllocationFaults::Suspended suspended;
  Called("LeaveToSystem");
  throw LeftToSystem{failureAddress};
}

std::optional<ModuleOfAddress> SimSystem::ModuleOf(const void* address, char16_t* path,
                                                   std::size_t capacity) {
  AllocationFaults::Suspended suspended;
  if (Called("VirtualQuery")) return std::nullopt;
  CopyCut(modulePath, path, capacity);
  return ModuleOfAddress{reinterpret_cast<std::uintptr_t>(address) & ~std::uintptr_t{0xFFFF}};
}

void SimSystem::ExecutablePath(char16_t* path, std::size_t capacity) {
  AllocationFaults::Suspended suspended;
  CopyCut(Called("GetModuleFileNameW(cut)") ? u"" : modulePath, path, capacity);
}

void SimSystem::ShowMessageBox(const char16_t* text, const char16_t* title, unsigned flags) {
  AllocationFaults::Suspended suspended;
  Called("MessageBoxW");
  boxes.push_back(Box{text, title, flags, open_, filesOpen_});
}

}  // namespace brisvol::sim
