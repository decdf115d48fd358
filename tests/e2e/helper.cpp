// brisvol-e2e-helper.exe: what the end-to-end tests do on the Windows side
// besides running brisvol.exe. One verb per run:
//
//   set-text FILE        the file's bytes and a NUL as the clipboard's CF_TEXT,
//                        read straight into the clipboard's block: clipboards
//                        of a gigabyte fit
//   set-bitmap           a 1x1 bitmap as the clipboard's only contents
//   get-text             the clipboard's CF_TEXT up to its first NUL, raw, on
//                        stdout; exit code 3 when there is none
//   digest               the length and FNV-1a hash of that same text
//                        (digest.h); exit code 3 when there is none
//   pass-through LENGTH  what brisvol.exe does less the conversion: reads
//                        the text as get-text does, then puts a text of
//                        LENGTH bytes on the clipboard in its place
//   formats              the clipboard's format numbers, space-separated
//   hold-clipboard       opens the clipboard, says "held", keeps it open until
//                        stdin ends
//   hold-after-read CLASS  says "armed", waits until a window of class CLASS
//                        has had the clipboard open and closed it again, then
//                        opens it, says "held" and keeps it until stdin ends
//   hold-file PATH       opens PATH for writing, says "held", keeps it open
//                        until stdin ends
//   hold-randomly SEED COUNT MS  says "started", then COUNT times waits up to
//                        MS ms, opens the clipboard (skipping the turn when it
//                        stays taken), keeps it up to MS ms and closes it;
//                        the waits drawn from SEED. Ends saying "held N"
//   boxes TITLE          until stdin ends: every message box titled TITLE
//                        that appears is printed as a line "FLAGS N", then
//                        its N bytes of text as UTF-8, and OK is pressed.
//                        FLAGS are "icon" or "no-icon", a space, and
//                        "task-modal" when the box has disabled its thread's
//                        BrisvolApplication window, else "not-task-modal"
//   locale               prints the ANSI code page and the thread locale
//   keep-desktop         keeps a window until stdin ends, and with it Wine's
//                        desktop process: that process ends a few seconds
//                        after the last window, and when it starts again it
//                        empties the clipboard. Says "kept"
//
// Sources that change the clipboard under a reader, and sources of each kind:
//
//   sequence             prints the clipboard's sequence number
//   set-unicode FILE     the file's UTF-8 text as the clipboard's only format,
//                        CF_UNICODETEXT
//   set-after-read CLASS FILE  says "armed", waits until a window of class
//                        CLASS has had the clipboard open and closed it
//                        again, then puts the file's bytes on it as CF_TEXT
//                        and says "set"
//   offer-delayed FILE [NEWER]  offers CF_TEXT for delayed rendering, says
//                        "offered", and renders the file's bytes when asked
//                        (saying "rendered"); with NEWER, once the reader has
//                        closed the clipboard, puts NEWER's bytes on it and
//                        says "changed". Until stdin ends
//   churn LOG TABS       about every millisecond until stdin ends: opens the
//                        clipboard (trying again at once while it is taken),
//                        reads its CF_TEXT and puts ChurnText(N, TABS TABs)
//                        there (churn_text.h), N counting from 1; says
//                        "started" after the first. Each text read that is
//                        not the helper's own last one goes to LOG as a line
//                        "after N LENGTH HASH" (digest.h), N being the
//                        helper's text it replaced. At the end a last read,
//                        then "turns N"
//
// Exit code 1: the verb could not be done.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "churn_text.h"
#include "session/digest.h"

namespace {

constexpr int kFailed = 1;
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

// A text block as the only content, in `format`, on a clipboard open in the
// caller's name; frees the block when the handover fails.
bool Replace(UINT format, HGLOBAL block) {
  EmptyClipboard();
  if (SetClipboardData(format, block) != nullptr) return true;
  GlobalFree(block);
  return false;
}

// Puts a filled text block on the clipboard as its only content, in
// `format`; frees it when that fails.
int HandOverText(HWND owner, HGLOBAL block, UINT format = CF_TEXT) {
  Clipboard clipboard(owner);
  if (!clipboard.Open()) return GlobalFree(block), kFailed;
  return Replace(format, block) ? 0 : kFailed;
}

// Gives `use` the CF_TEXT, up to its NUL, of a clipboard the caller has open.
template <class Use>
int UseOpenClipboardText(Use use) {
  HANDLE block = GetClipboardData(CF_TEXT);
  if (block == nullptr) return kNoText;
  const char* data = static_cast<const char*>(GlobalLock(block));
  if (data == nullptr) return kFailed;
  std::string_view text(data, GlobalSize(block));
  use(text.substr(0, text.find('\0')));
  GlobalUnlock(block);
  return 0;
}

// Gives `use` the clipboard's CF_TEXT up to its NUL.
template <class Use>
int WithClipboardText(HWND owner, Use use) {
  Clipboard clipboard(owner);
  if (!clipboard.Open()) return kFailed;
  return UseOpenClipboardText(use);
}

// A new movable block of `length` bytes and a NUL, the bytes written by
// `fill(data)`, which says whether it wrote them all; nullptr when it did not
// or there is no memory for the block.
template <class Fill>
HGLOBAL NewTextBlock(std::size_t length, Fill fill) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
  if (block == nullptr) return nullptr;
  char* data = static_cast<char*>(GlobalLock(block));
  const bool filled = data != nullptr && fill(data);
  if (data != nullptr) {
    data[length] = '\0';
    GlobalUnlock(block);
  }
  if (filled) return block;
  GlobalFree(block);
  return nullptr;
}

HGLOBAL TextBlock(std::string_view text) {
  return NewTextBlock(text.size(), [text](char* data) {
    std::memcpy(data, text.data(), text.size());
    return true;
  });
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
  return WithClipboardText(owner.Handle(), [](std::string_view text) { Put(text); });
}

int DigestText() {
  OwnerWindow owner;
  return WithClipboardText(owner.Handle(), [](std::string_view text) {
    Put(e2e::DigestOf(text) + "\n");
  });
}

// The text is copied into memory and let go, as brisvol.exe copies the cells
// before it converts them.
int PassThrough(const wchar_t* lengthText) {
  const std::size_t length = wcstoul(lengthText, nullptr, 10);
  OwnerWindow owner;
  std::string cells;
  int read = WithClipboardText(owner.Handle(), [&](std::string_view text) { cells = text; });
  if (read != 0) return read;
  std::string().swap(cells);
  HGLOBAL block = NewTextBlock(length, [length](char* data) {
    std::memset(data, 'x', length);
    return true;
  });
  if (block == nullptr) return kFailed;
  return HandOverText(owner.Handle(), block);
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

// Waits until a window of class `holder` has the clipboard open (no wait
// when null), then opens it for `owner` the moment that window lets it go.
void OpenWhenLetGo(HWND owner, const wchar_t* holder) {
  while (holder != nullptr && !IsOfClass(GetOpenClipboardWindow(), holder)) {
  }
  while (!OpenClipboard(owner)) {
  }
}

int HoldAfterRead(const wchar_t* className) {
  OwnerWindow owner;
  Put("armed\n");
  OpenWhenLetGo(owner.Handle(), className);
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

int Locale() {
  char line[64];
  std::snprintf(line, sizeof line, "%u %04lX\n", GetACP(),
                static_cast<unsigned long>(GetThreadLocale()));
  Put(line);
  return 0;
}

// The file's bytes and a NUL in a new movable block; nullptr when it cannot
// be read whole.
HGLOBAL ReadIntoBlock(HANDLE file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart >= 0x7FFFFFFF) return nullptr;
  const auto length = static_cast<std::size_t>(size.QuadPart);
  return NewTextBlock(length, [file, length](char* data) {
    std::size_t at = 0;
    for (DWORD got = 1; at < length && got > 0; at += got) {
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - at, std::size_t{1} << 26));
      if (!ReadFile(file, data + at, chunk, &got, nullptr)) break;
    }
    return at == length;
  });
}

// The file's bytes and a NUL in a new block; nullptr when it cannot be read.
HGLOBAL FileBlock(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  HGLOBAL block = ReadIntoBlock(file);
  CloseHandle(file);
  return block;
}

int SetText(const wchar_t* path) {
  HGLOBAL block = FileBlock(path);
  if (block == nullptr) return kFailed;
  OwnerWindow owner;
  return HandOverText(owner.Handle(), block);
}

int HoldRandomly(const wchar_t* seed, const wchar_t* count, const wchar_t* milliseconds) {
  std::minstd_rand random(wcstoul(seed, nullptr, 10));
  std::uniform_int_distribution<DWORD> wait(0, wcstoul(milliseconds, nullptr, 10));
  const unsigned long turns = wcstoul(count, nullptr, 10);
  OwnerWindow owner;
  Put("started\n");
  unsigned long held = 0;
  for (unsigned long turn = 0; turn < turns; ++turn) {
    Sleep(wait(random));
    bool open = false;
    for (int attempt = 0; attempt < 100 && !(open = OpenClipboard(owner.Handle())); ++attempt)
      Sleep(1);
    if (!open) continue;
    ++held;
    Sleep(wait(random));
    CloseClipboard();
  }
  Put("held " + std::to_string(held) + "\n");
  return 0;
}

// The message boxes of a title not dealt with yet, among the top-level windows.
struct BoxSearch {
  const wchar_t* title;
  std::set<HWND> seen;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectNewBox(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<BoxSearch*>(context);
  wchar_t name[256];
  if (GetClassNameW(window, name, 256) > 0 && std::wstring_view(name) == L"#32770" &&
      GetWindowTextW(window, name, 256) > 0 && std::wstring_view(name) == search.title &&
      !search.seen.contains(window))
    search.found.push_back(window);
  return TRUE;
}

// Whether a window of class BrisvolApplication on the box's thread is
// disabled: a task-modal box disables the other windows of its thread.
BOOL CALLBACK FindDisabledApplication(HWND window, LPARAM disabled) {
  if (IsOfClass(window, L"BrisvolApplication") && !IsWindowEnabled(window))
    *reinterpret_cast<bool*>(disabled) = true;
  return TRUE;
}

std::string BoxFlags(HWND box) {
  bool disabled = false;
  EnumThreadWindows(GetWindowThreadProcessId(box, nullptr), FindDisabledApplication,
                    reinterpret_cast<LPARAM>(&disabled));
  return std::string(GetDlgItem(box, 0x0440) != nullptr ? "icon" : "no-icon") +
         (disabled ? " task-modal" : " not-task-modal");
}

void ReportAndDismiss(HWND box) {
  HWND text = nullptr;
  for (int wait = 0; wait < 500 && ((text = GetDlgItem(box, 0xFFFF)) == nullptr ||
                                    GetWindowTextLengthW(text) == 0);
       ++wait)
    Sleep(10);
  std::string seen = text != nullptr ? Utf8(WindowText(text)) : std::string();
  Put(BoxFlags(box) + " " + std::to_string(seen.size()) + "\n" + seen);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

int Boxes(const wchar_t* title) {
  std::atomic<bool> ended = false;
  std::thread input([&] {
    AwaitEndOfInput();
    ended = true;
  });
  BoxSearch search{title, {}, {}};
  while (!ended) {
    search.found.clear();
    EnumWindows(CollectNewBox, reinterpret_cast<LPARAM>(&search));
    for (HWND box : search.found) {
      ReportAndDismiss(box);
      search.seen.insert(box);
    }
    Sleep(10);
  }
  input.join();
  return 0;
}

int KeepDesktop() {
  OwnerWindow window;
  if (window.Handle() == nullptr) return kFailed;
  Put("kept\n");
  AwaitEndOfInput();
  return 0;
}

int Sequence() {
  Put(std::to_string(GetClipboardSequenceNumber()) + "\n");
  return 0;
}


int SetUnicode(const wchar_t* path) {
  HGLOBAL bytes = FileBlock(path);
  if (bytes == nullptr) return kFailed;
  const char* utf8 = static_cast<const char*>(GlobalLock(bytes));
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(units) * sizeof(wchar_t));
  wchar_t* wide = block != nullptr ? static_cast<wchar_t*>(GlobalLock(block)) : nullptr;
  if (wide != nullptr) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, units);
  GlobalUnlock(bytes);
  GlobalFree(bytes);
  if (wide == nullptr) return kFailed;
  GlobalUnlock(block);
  OwnerWindow owner;
  return HandOverText(owner.Handle(), block, CF_UNICODETEXT);
}

int SetAfterRead(const wchar_t* className, const wchar_t* path) {
  HGLOBAL block = FileBlock(path);
  if (block == nullptr) return kFailed;
  OwnerWindow owner;
  Put("armed\n");
  OpenWhenLetGo(owner.Handle(), className);
  const bool set = Replace(CF_TEXT, block);
  CloseClipboard();
  if (!set) return kFailed;
  Put("set\n");
  return 0;
}

// The delayed source's files, kept with its window.
struct DelayedSource {
  const wchar_t* cells;
  const wchar_t* newer;  // nullptr: nothing changes after the rendering
};

constexpr UINT kChangeNow = WM_APP;

LRESULT CALLBACK DelayedSourceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* source = reinterpret_cast<const DelayedSource*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_RENDERFORMAT && wParam == CF_TEXT && source != nullptr) {
    HGLOBAL block = FileBlock(source->cells);
    if (block != nullptr && SetClipboardData(CF_TEXT, block) == nullptr) GlobalFree(block);
    Put("rendered\n");
    if (source->newer != nullptr) PostMessageW(window, kChangeNow, 0, 0);
    return 0;
  }
  if (message == kChangeNow && source != nullptr) {
    HGLOBAL block = FileBlock(source->newer);
    // Taken the moment the reader lets go of it.
    OpenWhenLetGo(window, nullptr);
    const bool set = block != nullptr && Replace(CF_TEXT, block);
    CloseClipboard();
    Put(set ? "changed\n" : "not changed\n");
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int OfferDelayed(const wchar_t* cells, const wchar_t* newer) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DelayedSourceProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"BrisvolE2eDelayedSource";
  if (RegisterClassW(&windowClass) == 0) return kFailed;
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return kFailed;
  DelayedSource source{cells, newer};
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&source));
  {
    Clipboard clipboard(window);
    if (!clipboard.Open()) return DestroyWindow(window), kFailed;
    EmptyClipboard();
    SetClipboardData(CF_TEXT, nullptr);
  }
  Put("offered\n");
  const DWORD thread = GetCurrentThreadId();
  std::thread input([thread] {
    AwaitEndOfInput();
    PostThreadMessageW(thread, WM_QUIT, 0, 0);
  });
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  input.join();
  DestroyWindow(window);
  return 0;
}

// The churn's state: its last text, how many it wrote, what it found.
struct Churning {
  HWND owner;
  std::string padding;
  std::string own;
  unsigned long written = 0;
  std::string log;
};

// What the clipboard holds, logged when it is not the churn's own last text.
void ChurnRead(Churning& churn) {
  std::string seen;
  UseOpenClipboardText([&seen](std::string_view text) { seen = text; });
  if (churn.written == 0 || seen == churn.own) return;
  churn.log += "after " + std::to_string(churn.written) + " " + e2e::DigestOf(seen) + "\n";
}

void ChurnWrite(Churning& churn) {
  std::string next = e2e::ChurnText(churn.written + 1, churn.padding);
  HGLOBAL block = TextBlock(next);
  if (block == nullptr || !Replace(CF_TEXT, block)) return;
  churn.own = next;
  ++churn.written;
}

// One turn. A taken clipboard is tried again at once, as programs that wait
// for it do: the churn then takes it the moment a reader lets go of it.
// False when it stayed taken.
bool ChurnTurn(Churning& churn, bool write) {
  for (int attempt = 0; !OpenClipboard(churn.owner); ++attempt)
    if (attempt == 100000) return false;
  ChurnRead(churn);
  if (write) ChurnWrite(churn);
  CloseClipboard();
  return true;
}

int Churn(const wchar_t* logPath, const wchar_t* tabs) {
  OwnerWindow owner;
  Churning churn{owner.Handle(), e2e::ChurnPadding(wcstoul(tabs, nullptr, 10)), "", 0, ""};
  std::atomic<bool> ended = false;
  std::thread input([&] {
    AwaitEndOfInput();
    ended = true;
  });
  unsigned long turns = 0;
  for (bool started = false; !ended;) {
    Sleep(1);
    turns += ChurnTurn(churn, true);
    if (!started && churn.written > 0) Put("started\n"), started = true;
  }
  input.join();
  while (!ChurnTurn(churn, false)) Sleep(1);
  HANDLE file = CreateFileW(logPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kFailed;
  DWORD put = 0;
  const bool logged = WriteFile(file, churn.log.data(), static_cast<DWORD>(churn.log.size()), &put,
                                nullptr) && put == churn.log.size();
  CloseHandle(file);
  Put("turns " + std::to_string(turns) + "\n");
  return logged ? 0 : kFailed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring_view verb = argc > 1 ? argv[1] : L"";
  if (verb == L"set-text" && argc == 3) return SetText(argv[2]);
  if (verb == L"set-bitmap") return SetBitmap();
  if (verb == L"get-text") return GetText();
  if (verb == L"digest") return DigestText();
  if (verb == L"pass-through" && argc == 3) return PassThrough(argv[2]);
  if (verb == L"formats") return Formats();
  if (verb == L"hold-clipboard") return HoldClipboard();
  if (verb == L"hold-after-read" && argc == 3) return HoldAfterRead(argv[2]);
  if (verb == L"hold-file" && argc == 3) return HoldFile(argv[2]);
  if (verb == L"hold-randomly" && argc == 5) return HoldRandomly(argv[2], argv[3], argv[4]);
  if (verb == L"boxes" && argc == 3) return Boxes(argv[2]);
  if (verb == L"locale") return Locale();
  if (verb == L"keep-desktop") return KeepDesktop();
  if (verb == L"sequence") return Sequence();
  if (verb == L"set-unicode" && argc == 3) return SetUnicode(argv[2]);
  if (verb == L"set-after-read" && argc == 4) return SetAfterRead(argv[2], argv[3]);
  if (verb == L"offer-delayed" && (argc == 3 || argc == 4))
    return OfferDelayed(argv[2], argc == 4 ? argv[3] : nullptr);
  if (verb == L"churn" && argc == 4) return Churn(argv[2], argv[3]);
  return kFailed;
}
