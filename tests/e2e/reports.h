// The report boxes brisvol.exe shows, as the tests expect them: the address
// digits stand as XXXXXXXX.
#pragma once

namespace e2e {

inline constexpr char kReportTitle[] = "アプリケーション エラー";
inline constexpr char kClipboardOpenReport[] =
    "Exception がモジュール brisvol.exe の XXXXXXXX で発生しました。\r\n"
    "クリップボードを開くことができません.\r\n";
inline constexpr char kOutOfMemoryReport[] =
    "EOutOfMemory がモジュール brisvol.exe の XXXXXXXX で発生しました。\r\n"
    "メモリが足りません.\r\n";

}  // namespace e2e
