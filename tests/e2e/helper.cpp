// brisvol-e2e-helper.exe: what the end-to-end tests do on the Windows side
// besides running brisvol.exe. One verb per run:
//
//   set-text FILE        the file's bytes and a NUL as the clipboard's CF_TEXT
//   set-bitmap           a 1x1 bitmap as the clipboard's only contents
//   get-text             the clipboard's CF_TEXT up to its first NUL, raw, on
//                        stdout; exit code 3 when there is none
//   formats              the clipboard's format numbers, space-separated
//   hold-clipboard       opens the clipboard, says "held", keeps it open until
//                        stdin ends
//   hold-after-read CLASS  says "armed", waits until a window of class CLASS
//                        has had the clipboard open and closed it again, then
//                        opens it, says "held" and keeps it until stdin ends
//   hold-file PATH       opens PATH for writing, says "held", keeps it open
//                        until stdin ends
//   box TITLE MS         waits up to MS ms for a message box titled TITLE,
//                        prints "icon"/"no-icon", "task-modal"/"not-task-modal"
//                        and a line break, then the box's text as UTF-8, and
//                        presses OK; exit code 2 when no box came
//   locale               prints the ANSI code page and the thread locale
//
// Exit code 1: the verb could not be done.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kFailed = 1;
constexpr int kNoBox = 2;
constexpr int kNoText = 3;

void Put(std::string_view bytes) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    DWORD put = 0;
    if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) return;
    bytes.remove_prefix(put);
  }
}

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// Blocks until the test driver closes our stdin.
void AwaitEndOfInput() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[64];
  DWORD got = 0;
  while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
}

// A hidden window to own the clipboard in the helper's name.
class OwnerWindow {
 public:
  OwnerWindow()
      : handle_(CreateWindowExW(0, L"STATIC", L"brisvol-e2e-helper", WS_POPUP, 0, 0, 0, 0,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
  ~OwnerWindow() {
    if (handle_ != nullptr) DestroyWindow(handle_);
  }
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  HWND Handle() const { return handle_; }

 private:
  HWND handle_;
};

// The clipboard, open while this lives. Tries for a few seconds, so that a
// program that has only just let go of it does not fail the helper.
class Clipboard {
 public:
  explicit Clipboard(HWND owner) {
    for (int attempt = 0; attempt < 500 && !open_; ++attempt) {
      open_ = OpenClipboard(owner) != FALSE;
      if (!open_) Sleep(10);
    }
  }
  ~Clipboard() {
    if (open_) CloseClipboard();
  }
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;
  bool Open() const { return open_; }

 private:
  bool open_ = false;
};

bool ReadWholeFile(const wchar_t* path, std::string& content) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool read = GetFileSizeEx(file, &size) != FALSE;
  if (read) {
    content.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    read = ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr) &&
           got == content.size();
  }
  CloseHandle(file);
  return read;
}

int SetText(const wchar_t* path) {
  std::string content;
  if (!ReadWholeFile(path, content)) return kFailed;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, content.size() + 1);
  if (block == nullptr) return kFailed;
  char* data = static_cast<char*>(GlobalLock(block));
  content.copy(data, content.size());
  data[content.size()] = '\0';
  GlobalUnlock(block);
  OwnerWindow owner;
  Clipboard clipboard(owner.Handle());
  if (!clipboard.Open()) return GlobalFree(block), kFailed;
  EmptyClipboard();
  if (SetClipboardData(CF_TEXT, block) == nullptr) return GlobalFree(block), kFailed;
  return 0;
}

int SetBitmap() {
  const WORD bits[1] = {0x8000};
  HBITMAP bitmap = CreateBitmap(1, 1, 1, 1, bits);
  if (bitmap == nullptr) return kFailed;
  OwnerWindow owner;
  Clipboard clipboard(owner.Handle());
  if (!clipboard.Open()) return DeleteObject(bitmap), kFailed;
  EmptyClipboard();
  if (SetClipboardData(CF_BITMAP, bitmap) == nullptr) return DeleteObject(bitmap), kFailed;
  return 0;
}

int GetText() {
  OwnerWindow owner;
  Clipboard clipboard(owner.Handle());
  if (!clipboard.Open()) return kFailed;
  HANDLE block = GetClipboardData(CF_TEXT);
  if (block == nullptr) return kNoText;
  const char* data = static_cast<const char*>(GlobalLock(block));
  if (data == nullptr) return kFailed;
  std::string_view text(data, GlobalSize(block));
  Put(text.substr(0, text.find('\0')));
  GlobalUnlock(block);
  return 0;
}

int Formats() {
  OwnerWindow owner;
  Clipboard clipboard(owner.Handle());
  if (!clipboard.Open()) return kFailed;
  std::string list;
  for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format))
  {
    if (!list.empty()) list += ' ';
    list += std::to_string(format);
  }
  Put(list + "\n");
  return 0;
}

int HoldClipboard() {
  OwnerWindow owner;
  if (!OpenClipboard(owner.Handle())) return kFailed;
  Put("held\n");
  AwaitEndOfInput();
  CloseClipboard();
  return 0;
}

bool IsOfClass(HWND window, const wchar_t* className) {
  wchar_t name[256];
  return window != nullptr && GetClassNameW(window, name, 256) > 0 &&
         std::wstring_view(name) == className;
}

int HoldAfterRead(const wchar_t* className) {
  OwnerWindow owner;
  Put("armed\n");
  while (!IsOfClass(GetOpenClipboardWindow(), className)) {
  }
  while (!OpenClipboard(owner.Handle())) {
  }
  Put("held\n");
  AwaitEndOfInput();
  CloseClipboard();
  return 0;
}

int HoldFile(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kFailed;
  Put("held\n");
  AwaitEndOfInput();
  CloseHandle(file);
  return 0;
}

std::wstring WindowText(HWND window) {
  std::wstring text(8192, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), 8192)));
  return text;
}

int Box(const wchar_t* title, const wchar_t* milliseconds) {
  const DWORD deadline = GetTickCount() + wcstoul(milliseconds, nullptr, 10);
  HWND box = nullptr;
  while ((box = FindWindowW(L"#32770", title)) == nullptr) {
    if (static_cast<LONG>(GetTickCount() - deadline) > 0) return kNoBox;
    Sleep(10);
  }
  HWND text = nullptr;
  while ((text = GetDlgItem(box, 0xFFFF)) == nullptr || GetWindowTextLengthW(text) == 0)
    Sleep(10);
  // A task-modal box disables the other windows of its thread, among them
  // the application window of brisvol.exe.
  HWND app = FindWindowW(L"BrisvolApplication", nullptr);
  std::string flags = GetDlgItem(box, 0x0440) != nullptr ? "icon" : "no-icon";
  flags += app != nullptr && !IsWindowEnabled(app) ? " task-modal\n" : " not-task-modal\n";
  Put(flags + Utf8(WindowText(text)));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return 0;
}

int Locale() {
  char line[64];
  std::snprintf(line, sizeof line, "%u %04lX\n", GetACP(),
                static_cast<unsigned long>(GetThreadLocale()));
  Put(line);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring_view verb = argc > 1 ? argv[1] : L"";
  if (verb == L"set-text" && argc == 3) return SetText(argv[2]);
  if (verb == L"set-bitmap") return SetBitmap();
  if (verb == L"get-text") return GetText();
  if (verb == L"formats") return Formats();
  if (verb == L"hold-clipboard") return HoldClipboard();
  if (verb == L"hold-after-read" && argc == 3) return HoldAfterRead(argv[2]);
  if (verb == L"hold-file" && argc == 3) return HoldFile(argv[2]);
  if (verb == L"box" && argc == 4) return Box(argv[2], argv[3]);
  if (verb == L"locale") return Locale();
  return kFailed;
}
