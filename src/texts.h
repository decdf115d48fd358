// The program's fixed texts: the string resources of brisvol.exe, written
// once. The resource script builds its string table from this list, the
// program loads the texts by these ids, and the tests take their expected
// texts from here, so the tests check what the exe ships.
//
// Each entry is (id, name, UTF-8 text). Readable by windres as well as C++.
#pragma once

#define BRISVOL_TEXTS(X)                                                    \
  X(1, kReportTitle, "アプリケーション エラー")                             \
  X(2, kReportFormat, "%s がモジュール %s の %p で発生しました。")         \
  X(10, kOutOfMemory, "メモリが足りません")                                 \
  X(11, kWindowClass, "ウィンドウクラスの作成でエラーが発生しました")       \
  X(12, kFileOpen, "ファイル %s は開けません")                              \
  X(13, kFileRead, "ファイル %s を読み込めません")                          \
  X(14, kClipboardOpen, "クリップボードを開くことができません")             \
  X(15, kClipboardSet, "クリップボードにテキストを設定できません")         \
  X(16, kClipboardChanged, "変換中にクリップボードの内容が変わりました")

#ifndef RC_INVOKED

#include <string>
#include <string_view>

namespace brisvol {

// The ids of the string resources.
enum class Text : unsigned {
#define BRISVOL_TEXT_ID(id, name, text) name = id,
  BRISVOL_TEXTS(BRISVOL_TEXT_ID)
#undef BRISVOL_TEXT_ID
};

// A text in both encodings: UTF-16 as LoadStringW gives it, and UTF-8.
struct TextEntry {
  Text id;
  std::u16string_view utf16;
  std::string_view utf8;
};

// Every text, in the order of the list.
inline constexpr TextEntry kTexts[] = {
#define BRISVOL_TEXT_ENTRY(id, name, text) {Text::name, u"" text, text},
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

// A message text with its "%s" filled in by `argument`, once.
inline std::u16string FillMessage(std::u16string_view format, std::u16string_view argument) {
  std::u16string text(format);
  std::size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, argument);
  return text;
}

}  // namespace brisvol

#endif  // RC_INVOKED
