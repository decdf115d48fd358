// The program's fixed texts: the string resources of brisvol.exe, written
// once. The resource script builds its string table from this list, the
// program loads the texts by these ids, and the tests take their expected
// texts from here, so the tests check what the exe ships.
//
// Each entry is (id, name, failure class, UTF-8 text): the class is the one
// the report names for a failure raised with this text, "" for the report's
// own texts. Readable by windres as well as C++, and by the build's README
// generator (cmake/readme-windows.cmake).
#pragma once

#define BRISVOL_TEXTS(X)                                                                 \
  X(1, kReportTitle, "", "アプリケーション エラー")                                       \
  X(2, kReportFormat, "", "%s がモジュール %s の %p で発生しました。")                   \
  X(10, kOutOfMemory, "EOutOfMemory", "メモリが足りません")                               \
  X(11, kWindowClass, "EOutOfResources", "ウィンドウクラスの作成でエラーが発生しました")  \
  X(12, kFileOpen, "EFOpenError", "ファイル %s は開けません")                             \
  X(13, kFileRead, "EReadError", "ファイル %s を読み込めません")                          \
  X(14, kClipboardOpen, "Exception", "クリップボードを開くことができません")              \
  X(15, kClipboardSet, "Exception", "クリップボードにテキストを設定できません")          \
  X(16, kClipboardChanged, "Exception", "変換中にクリップボードの内容が変わりました")

#ifndef RC_INVOKED

#include <string_view>

namespace brisvol {

// The ids of the string resources.
enum class Text : unsigned {
#define BRISVOL_TEXT_ID(id, name, failureClass, text) name = id,
  BRISVOL_TEXTS(BRISVOL_TEXT_ID)
#undef BRISVOL_TEXT_ID
};

// A text in both encodings, UTF-16 as LoadStringW gives it and UTF-8, and
// the class of a failure raised with it.
struct TextEntry {
  Text id;
  std::u16string_view utf16;
  std::string_view utf8;
  const char* failureClass;
};

// Every text, in the order of the list.
inline constexpr TextEntry kTexts[] = {
#define BRISVOL_TEXT_ENTRY(id, name, failureClass, text) {Text::name, u"" text, text, failureClass},
    BRISVOL_TEXTS(BRISVOL_TEXT_ENTRY)
#undef BRISVOL_TEXT_ENTRY
};

// The entry of `id`.
constexpr const TextEntry& EntryOf(Text id) {
  for (const TextEntry& entry : kTexts)
    if (entry.id == id) return entry;
  throw "no such text";  // every Text is in kTexts: never reached
}

// The text of `id` in UTF-16, as LoadStringW gives it, and in UTF-8.
constexpr std::u16string_view TextOf(Text id) { return EntryOf(id).utf16; }
constexpr std::string_view Utf8TextOf(Text id) { return EntryOf(id).utf8; }
// The class a report names for a failure raised with the text `id`.
constexpr const char* FailureClassOf(Text id) { return EntryOf(id).failureClass; }

}  // namespace brisvol

#endif  // RC_INVOKED
