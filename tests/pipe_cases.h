// The cases brisvol-pipe and brisvol-pipe.exe both pass: each run in a fresh
// directory holding the case's files, with the case's bytes on standard
// input. The Linux tests (tests/unit/pipe_test.cpp) and the Wine tests
// (tests/e2e/pipe_wine_test.cpp) run this one table.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pipe_cases {

struct PipeCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  int exitCode;
  std::string out;            // standard output, exactly; or its start when `outStart`
  std::string err;            // standard error, exactly (LF line ends)
  bool outStart = false;
  std::vector<std::pair<std::string, std::string>> files = {};  // name, bytes
};

// Checks a run of `c` that ended with `exitCode`, `out` and `err`; `where`
// names the run in a failure.
inline void ExpectCase(const PipeCase& c, std::optional<int> exitCode, const std::string& out,
                       const std::string& err, const std::string& where) {
  EXPECT_EQ(exitCode, c.exitCode) << where;
  EXPECT_EQ(c.outStart ? out.substr(0, c.out.size()) : out, c.out) << where;
  EXPECT_EQ(err, c.err) << where;
}

inline std::string Table(const std::string& rows, const std::string& attributes = "") {
  return "<table " + attributes + ">\r\n" + rows + "</table>";
}
inline std::string Row(const std::string& cells) { return "<tr>\r\n" + cells + "\r\n</tr>\r\n"; }

inline const std::string kLfHint =
    "brisvol-pipe: the rows end in LF alone, which stays inside the cells; --lf reads them as rows\n";
// A standard output whose reader went, with SIGPIPE ignored on Linux.
inline const std::string kBrokenPipe = "brisvol-pipe: standard output: Broken pipe\n";
inline const std::string kTryHelp = "Try 'brisvol-pipe --help' for more information.\n";
inline std::string UsageError(const std::string& problem) {
  return "brisvol-pipe: " + problem + "\n" + kTryHelp;
}

inline std::vector<PipeCase> Cases() {
  const std::string f = Table(Row("<td>f</td>"));
  const std::string lfRows = "a\tb\nc\rd\r\ne\n";
  return {
      {"CellsToTable", {}, "a\tb\r\nc\td\r\n", 0,
       Table(Row("<td>a</td><td>b</td>") + Row("<td>c</td><td>d</td>")), ""},
      {"EmptyInput", {}, "", 0, Table(""), ""},
      {"EmptyRowsLeftOut", {}, "\r\na\r\n\r\n", 0, Table(Row("<td>a</td>")), ""},
      {"AttributesFlattened", {"--attributes", "brisvol.ini"}, "x", 0,
       Table(Row("<td>x</td>"), "border=1 width=\"100%\""), "", false,
       {{"brisvol.ini", std::string("border=1 \r\nwidth=\"100%\"\n\0ignored", 31)}}},
      {"AttributesCodePage932KeepsCrAfterHalfACharacter",
       {"--codepage", "932", "--attributes", "a.ini"}, "x", 0,
       Table(Row("<td>x</td>"), "a\x81\rb"), "", false, {{"a.ini", "a\x81\r\nb\r\n"}}},
      {"CodePage932KeepsATabAfterALoneLeadByte", {"--codepage", "932"}, "A\x82\tB", 0,
       Table(Row("<td>A\x82\tB</td>")), ""},
      {"CodePage0SplitsThere", {"--codepage=0"}, "A\x82\tB", 0,
       Table(Row("<td>A\x82</td><td>B</td>")), ""},
      {"FileOperand", {"cells.txt"}, "ignored", 0, f, "", false, {{"cells.txt", "f"}}},
      {"DashIsStandardInput", {"-"}, "f", 0, f, ""},
      {"AfterDoubleDashANameLikeAnOption", {"--", "-x"}, "", 0, f, "", false, {{"-x", "f"}}},
      {"OptionsAfterFile", {"cells.txt", "--codepage", "932"}, "", 0, f, "", false,
       {{"cells.txt", "f"}}},
      {"NulEndsTheCellText", {}, std::string("a\tb\0c\td\r\ne", 11), 0,
       Table(Row("<td>a</td><td>b</td>")), ""},
      {"NulEndsTheCellTextWithLf", {"--lf"}, std::string("a\nb\0c\nd", 7), 0,
       Table(Row("<td>a</td>") + Row("<td>b</td>")), ""},
      {"LfReadsLoneLfAsCrLf", {"--lf"}, lfRows, 0,
       Table(Row("<td>a</td><td>b</td>") + Row("<td>c\rd</td>") + Row("<td>e</td>")), ""},
      {"WithoutLfAnLfIsContent", {}, lfRows, 0,
       Table(Row("<td>a</td><td>b\nc\rd</td>") + Row("<td>e\n</td>")), kLfHint},
      {"MissingFile", {"missing.txt"}, "x", 1, "",
       "brisvol-pipe: missing.txt: No such file or directory\n"},
      {"EmptyFileName", {""}, "x", 1, "", "brisvol-pipe: '': No such file or directory\n"},
      {"FileNameQuoted", {"a b.txt"}, "x", 1, "",
       "brisvol-pipe: 'a b.txt': No such file or directory\n"},
      {"FileNameWithAQuoteInDoubleQuotes", {"it's"}, "x", 1, "",
       "brisvol-pipe: \"it's\": No such file or directory\n"},
      {"MissingAttributesFile", {"--attributes", "missing.ini"}, "x", 1, "",
       "brisvol-pipe: missing.ini: No such file or directory\n"},
      {"CodePage1252SplitsThere", {"--codepage", "1252"}, "A\x82\tB", 0,
       Table(Row("<td>A\x82</td><td>B</td>")), ""},
      {"CodePage65001SplitsThere", {"--codepage", "65001"}, "\xE3\x81\tB", 0,
       Table(Row("<td>\xE3\x81</td><td>B</td>")), ""},
      {"CodePage437SplitsThere", {"--codepage", "437"}, "A\x82\tB", 0,
       Table(Row("<td>A\x82</td><td>B</td>")), ""},
      {"UnknownCodePage", {"--codepage", "1200"}, "x", 2, "", UsageError("unknown code page: 1200")},
      {"CodePageNotANumber", {"--codepage", "x"}, "x", 2, "", UsageError("unknown code page: x")},
      {"CodePageSigned", {"--codepage", "+932"}, "x", 2, "", UsageError("unknown code page: +932")},
      {"UnknownLongOption", {"--bogus"}, "x", 2, "", UsageError("unknown option: --bogus")},
      {"UnknownShortOption", {"-x"}, "x", 2, "", UsageError("unknown option: -x")},
      {"MissingValue", {"--attributes"}, "x", 2, "",
       UsageError("option needs an argument: --attributes")},
      {"ValueForAFlag", {"--lf=yes"}, "x", 2, "", UsageError("option takes no argument: --lf=yes")},
      {"ValueForHelp", {"--help=x"}, "x", 2, "", UsageError("option takes no argument: --help=x")},
      {"MissingCodePage", {"--codepage"}, "x", 2, "",
       UsageError("option needs an argument: --codepage")},
      {"TwoFiles", {"a", "b c"}, "x", 2, "", UsageError("one FILE at most: 'b c'")},
      {"Help", {"--help"}, "", 0, "Usage: brisvol-pipe [OPTION]... [FILE]\n", "", true},
      {"ShortHelp", {"-h"}, "", 0, "Usage: brisvol-pipe [OPTION]... [FILE]\n", "", true},
      {"Version", {"--version"}, "", 0, "brisvol-pipe (brisvol) " BRISVOL_VERSION "\n", "", true},
      {"ShortVersion", {"-V"}, "", 0, "brisvol-pipe (brisvol) " BRISVOL_VERSION "\n", "", true},
  };
}

}  // namespace pipe_cases
