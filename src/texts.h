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

#include <string_view>

namespace brisvol {

// The ids of the string resources.
enum class Text : unsigned {
#define BRISVOL_TEXT_ID(id, name, text) name = id,
  BRISVOL_TEXTS(BRISVOL_TEXT_ID)
#undef BRISVOL_TEXT_ID
};

// The text of `id` in UTF-16, as LoadStringW gives it.
constexpr std::u16string_view TextOf(Text id) {
  switch (id) {
#define BRISVOL_TEXT_CASE(id, name, text) \
  case Text::name:                        \
    return u"" text;
    BRISVOL_TEXTS(BRISVOL_TEXT_CASE)
#undef BRISVOL_TEXT_CASE
  }
  return {};
}

// The same text in UTF-8.
constexpr std::string_view Utf8TextOf(Text id) {
  switch (id) {
#define BRISVOL_TEXT_CASE(id, name, text) \
  case Text::name:                        \
    return text;
    BRISVOL_TEXTS(BRISVOL_TEXT_CASE)
#undef BRISVOL_TEXT_CASE
  }
  return {};
}

}  // namespace brisvol

#endif  // RC_INVOKED
