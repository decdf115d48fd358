#include "win/win_system.h"

#include <windows.h>

#include <string_view>

namespace brisvol {
namespace {

// The Win32 values that system.h spells without <windows.h>.
static_assert(kCfText == CF_TEXT);
static_assert(kGmemMoveable == GMEM_MOVEABLE);
static_assert(kGmemDdeshare == GMEM_DDESHARE);
static_assert(kMbOk == MB_OK);
static_assert(kMbIconError == MB_ICONERROR);
static_assert(kMbTaskModal == MB_TASKMODAL);

// The exception code under which the program's failures meet the system:
// "BRV" with the customer bit set.
constexpr DWORD kProgramFailure = 0xE0425256;

constexpr char kAppClassName[] = "BrisvolApplication";
constexpr char kAppWindowTitle[] = "brisvol";

LPCWSTR Wide(const char16_t* text) { return reinterpret_cast<LPCWSTR>(text); }
LPWSTR Wide(char16_t* text) { return reinterpret_cast<LPWSTR>(text); }

// The path as the file functions need it: paths of MAX_PATH units or more
// only work with the "\\?\" prefix.
std::wstring ForFileCalls(std::u16string_view path) {
  std::wstring wide(path.begin(), path.end());
  if (wide.size() < MAX_PATH || wide.starts_with(L"\\\\?\\")) return wide;
  if (wide.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + wide.substr(2);
  if (wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\') return L"\\\\?\\" + wide;
  return wide;
}

// GetModuleFileNameW into a fixed buffer, always NUL-terminated (older
// systems leave a cut name without one). 0 when the query failed.
DWORD ModulePath(HMODULE module, char16_t* path, std::size_t capacity) {
  if (capacity == 0) return 0;
  DWORD length = GetModuleFileNameW(module, Wide(path), static_cast<DWORD>(capacity));
  if (length >= capacity) length = static_cast<DWORD>(capacity - 1);
  path[length] = u'\0';
  return length;
}

}  // namespace

std::size_t WinSystem::LoadText(Text id, char16_t* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  int length = LoadStringW(static_cast<HINSTANCE>(instance_), static_cast<UINT>(id),
                           Wide(buffer), static_cast<int>(capacity));
  if (length <= 0) length = 0;
  buffer[length] = u'\0';
  return static_cast<std::size_t>(length);
}

bool WinSystem::RegisterAppClass() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = static_cast<HINSTANCE>(instance_);
  windowClass.lpszClassName = kAppClassName;
  return RegisterClassA(&windowClass) != 0;
}

void WinSystem::UnregisterAppClass() {
  UnregisterClassA(kAppClassName, static_cast<HINSTANCE>(instance_));
}

WindowHandle WinSystem::CreateAppWindow() {
  return CreateWindowExA(0, kAppClassName, kAppWindowTitle,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                         GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                         0, nullptr, nullptr, static_cast<HINSTANCE>(instance_), nullptr);
}

WindowHandle WinSystem::CreateUtilityWindow() {
  return CreateWindowExA(WS_EX_TOOLWINDOW, kAppClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                         nullptr, static_cast<HINSTANCE>(instance_), nullptr);
}

void WinSystem::DestroyWindow(WindowHandle window) { ::DestroyWindow(static_cast<HWND>(window)); }

std::u16string WinSystem::ModuleFileName() {
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, Wide(path.data()), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

EntryKind WinSystem::FindEntry(const std::u16string& path) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(ForFileCalls(path).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return EntryKind::kNone;
  FindClose(search);
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kDirectory
                                                             : EntryKind::kFile;
}

FileHandle WinSystem::OpenForReading(const std::u16string& path) {
  HANDLE file = CreateFileW(ForFileCalls(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

std::optional<std::uint64_t> WinSystem::FileSize(FileHandle file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool WinSystem::ReadFile(FileHandle file, char* buffer, std::uint32_t size, std::uint32_t& got) {
  DWORD delivered = 0;
  BOOL read = ::ReadFile(file, buffer, size, &delivered, nullptr);
  got = delivered;
  return read != FALSE;
}

void WinSystem::CloseHandle(FileHandle file) { ::CloseHandle(file); }

bool WinSystem::OpenClipboard(WindowHandle owner) {
  return ::OpenClipboard(static_cast<HWND>(owner)) != FALSE;
}

void WinSystem::CloseClipboard() { ::CloseClipboard(); }

MemoryBlock WinSystem::GetClipboardData(unsigned format) { return ::GetClipboardData(format); }

void WinSystem::EmptyClipboard() { ::EmptyClipboard(); }

MemoryBlock WinSystem::SetClipboardData(unsigned format, MemoryBlock block) {
  return ::SetClipboardData(format, block);
}

std::uint32_t WinSystem::ClipboardSequenceNumber() { return ::GetClipboardSequenceNumber(); }

MemoryBlock WinSystem::GlobalAlloc(unsigned flags, std::size_t size) {
  return ::GlobalAlloc(flags, size);
}

char* WinSystem::GlobalLock(MemoryBlock block) { return static_cast<char*>(::GlobalLock(block)); }

void WinSystem::GlobalUnlock(MemoryBlock block) { ::GlobalUnlock(block); }

std::size_t WinSystem::GlobalSize(MemoryBlock block) { return ::GlobalSize(block); }

void WinSystem::GlobalFree(MemoryBlock block) { ::GlobalFree(block); }

// RtlCaptureContext finds its caller's frame through EBP, so this function
// keeps a frame pointer even where the rest of the program does without.
__attribute__((optimize("no-omit-frame-pointer"))) bool WinSystem::OfferToFilter(
    const void* failureAddress) {
  EXCEPTION_RECORD record{};
  record.ExceptionCode = kProgramFailure;
  record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  record.ExceptionAddress = const_cast<void*>(failureAddress);
  CONTEXT context{};
  RtlCaptureContext(&context);
  EXCEPTION_POINTERS pointers{&record, &context};
  return UnhandledExceptionFilter(&pointers) != EXCEPTION_CONTINUE_SEARCH;
}

void WinSystem::LeaveToSystem(const void*) {
  // With no filter of ours in the way the exception is unhandled: a debugger
  // gets it, and otherwise the system ends the process.
  SetUnhandledExceptionFilter(nullptr);
  RaiseException(kProgramFailure, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  TerminateProcess(GetCurrentProcess(), kProgramFailure);
  for (;;) ExitProcess(kProgramFailure);
}

std::optional<ModuleOfAddress> WinSystem::ModuleOf(const void* address, char16_t* path,
                                                   std::size_t capacity) {
  MEMORY_BASIC_INFORMATION memory;
  if (VirtualQuery(address, &memory, sizeof memory) == 0 || memory.State != MEM_COMMIT ||
      memory.AllocationBase == nullptr)
    return std::nullopt;
  if (ModulePath(static_cast<HMODULE>(memory.AllocationBase), path, capacity) == 0)
    return std::nullopt;
  return ModuleOfAddress{reinterpret_cast<std::uintptr_t>(memory.AllocationBase)};
}

void WinSystem::ExecutablePath(char16_t* path, std::size_t capacity) {
  ModulePath(nullptr, path, capacity);
}

void WinSystem::ShowMessageBox(const char16_t* text, const char16_t* title, unsigned flags) {
  MessageBoxW(nullptr, Wide(text), Wide(title), flags);
}

}  // namespace brisvol
