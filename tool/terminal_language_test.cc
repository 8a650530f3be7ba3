// The language and encoding of each stream: the locale's text judged, every
// message given its English text, and runs on a pseudo-terminal (script(1))
// against the same runs into pipes, which keep the stored Shift_JIS bytes.
#include "tool/terminal_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/formatted.h"
#include "testing/run_tool.h"
#include "testing/system_differences.h"
#include "testing/temp_dir.h"
#include "tool/messages.h"
#include "tool/messages_english.h"

namespace d88unpack {
namespace {

TEST(TerminalLanguageTest, TheLocalesText) {
  struct Case {
    const char* lcAll;
    const char* other;  // LC_CTYPE, or LC_MESSAGES
    const char* lang;
    bool utf8;
    bool japanese;
  };
  const Case cases[] = {
      {"", "", "", false, false},                       // the C locale
      {"C", "", "ja_JP.UTF-8", false, false},           // LC_ALL wins
      {"C.UTF-8", "", "", true, false},
      {"en_US.utf8", "", "", true, false},
      {"", "", "ja_JP.UTF-8", true, true},
      {"", "", "ja_JP.eucJP", false, true},
      {"", "ja_JP.UTF-8", "C", true, true},             // LC_CTYPE, LC_MESSAGES before LANG
      {"de_DE.UTF-8@euro", "", "", true, false},        // a modifier after the set
      {"en_US.UTF-16", "", "", false, false},
      {"POSIX", "", "", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localeTakesUtf8(c.lcAll, c.other, c.lang), c.utf8) << c.lcAll << "|" << c.lang;
    EXPECT_EQ(localeIsJapanese(c.lcAll, c.other, c.lang), c.japanese)
        << c.lcAll << "|" << c.lang;
  }
}

// The printf conversions of a text, in order.
std::vector<std::string> conversions(const std::string& text) {
  std::vector<std::string> found;
  const std::regex conversion("%[0-9]*[a-zA-Z%]");
  for (std::sregex_iterator it(text.begin(), text.end(), conversion), end; it != end; ++it) {
    found.push_back(it->str());
  }
  return found;
}

// Every message of messages.h that is not ASCII has its English row, and
// each row keeps its message's parts in their order, in ASCII alone.
TEST(TerminalLanguageTest, EveryMessageHasItsEnglishText) {
  std::ifstream header(std::string(D88UNPACK_SOURCE_DIR) + "/tool/messages.h");
  std::ifstream table(std::string(D88UNPACK_SOURCE_DIR) + "/tool/messages_english.cc");
  ASSERT_TRUE(header && table);
  std::stringstream headerText, tableText;
  headerText << header.rdbuf();
  tableText << table.rdbuf();
  const std::string messages = headerText.str();
  const std::string rows = tableText.str();
  const std::regex declaration("constexpr char (k\\w+)\\[\\] =([^;]*);");
  const std::regex nonAscii("\\\\x[89A-Fa-f][0-9A-Fa-f]");
  int needed = 0;
  for (std::sregex_iterator it(messages.begin(), messages.end(), declaration), end; it != end;
       ++it) {
    const std::string body = (*it)[2];
    if (!std::regex_search(body, nonAscii)) continue;
    ++needed;
    EXPECT_NE(rows.find("{" + (*it)[1].str() + ","), std::string::npos)
        << (*it)[1] << " has no English text in tool/messages_english.cc";
  }
  EXPECT_GT(needed, 50);
  for (int k = 0; k < kEnglishTextCount; ++k) {
    const std::string japanese = kEnglishTexts[k].japanese;
    const std::string english = kEnglishTexts[k].english;
    EXPECT_EQ(conversions(english), conversions(japanese)) << english;
    EXPECT_EQ(english.find('\n') == std::string::npos, japanese.find('\n') == std::string::npos)
        << english;
    for (const char c : english) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << english;
    EXPECT_STREQ(englishText(kEnglishTexts[k].japanese), kEnglishTexts[k].english);
  }
  EXPECT_EQ(englishText("not a message"), nullptr);
}

// What a run shows on a pseudo-terminal: standard output and standard
// error together, as the terminal writes them (CR LF line ends).
std::string onTerminal(const d88test::TempDir& dir, const std::string& locale,
                       const std::string& arguments) {
  const std::string captured = dir.file("screen.txt");
  const std::string command = "script -q -e -c 'env -u D88UNPACK LANG= LC_CTYPE= LC_MESSAGES= "
                              "LC_ALL=" + locale + " " + d88test::toolPath() + " " + arguments +
                              "' /dev/null >" + captured + " 2>&1 </dev/null";
  std::system(command.c_str());
  std::ifstream in(captured, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TerminalLanguageTest, ATerminalSpeaksItsLocaleAPipeKeepsTheStoredBytes) {
  D88TEST_SKIP_UNLESS_POSIX();  // a pseudo-terminal through script(1)
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1)";
  const d88test::TempDir dir;
  const std::string sample = std::string(D88UNPACK_SOURCE_DIR) + "/examples/sample.d88";
  const std::string storedName = "\x83\x65\x83\x58\x83\x67.TXT";  // テスト.TXT
  const std::string utf8Name = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.TXT";
  const std::string japaneseNoMatch = d88test::formatted(kNoMatch, "NONE");
  const std::string japaneseUtf8NoMatch =
      "NONE: \xE4\xB8\x80\xE8\x87\xB4\xE3\x81\x99\xE3\x82\x8B\xE3\x83\x95\xE3\x82\xA1\xE3\x82"
      "\xA4\xE3\x83\xAB\xE3\x81\x8C\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93";
  const std::string englishNoMatch = "NONE: no file matches";
  struct Case {
    const char* locale;
    const char* options;
    std::string name;     // how the listing shows テスト.TXT
    std::string message;  // the message for a NAME that matches nothing
  };
  const Case cases[] = {
      {"C", "", storedName, englishNoMatch},
      {"C.UTF-8", "", utf8Name, englishNoMatch},
      {"en_US.UTF-8", "", utf8Name, englishNoMatch},
      {"ja_JP.UTF-8", "", utf8Name, japaneseUtf8NoMatch},
      {"C", "--lang ja", storedName, japaneseNoMatch.substr(0, japaneseNoMatch.size() - 1)},
      {"ja_JP.UTF-8", "--lang en", utf8Name, englishNoMatch},
      {"C", "-u", utf8Name, englishNoMatch},
  };
  for (const Case& c : cases) {
    const std::string shown =
        onTerminal(dir, c.locale, std::string("-l ") + c.options + " " + sample + " \"*\" NONE");
    EXPECT_NE(shown.find(c.name), std::string::npos) << c.locale << " " << c.options << shown;
    EXPECT_NE(shown.find(c.message + "\r\n"), std::string::npos)
        << c.locale << " " << c.options << shown;
  }
  // Into pipes every locale gets today's bytes; --lang en its English there too.
  const d88test::ToolRun today =
      d88test::runTool({"d88unpack", "-l", sample, "*", "NONE"}, dir.path().string());
  EXPECT_EQ(today.err, japaneseNoMatch);
  EXPECT_NE(today.out.find(storedName), std::string::npos);
  for (const char* locale : {"C", "C.UTF-8", "en_US.UTF-8", "ja_JP.UTF-8"}) {
    d88test::RunOptions options;
    options.environment = {std::string("LC_ALL=") + locale, std::string("LANG=") + locale};
    const d88test::ToolRun piped =
        d88test::runTool({"d88unpack", "-l", sample, "*", "NONE"}, dir.path().string(), options);
    EXPECT_EQ(piped.out, today.out) << locale;
    EXPECT_EQ(piped.err, today.err) << locale;
    EXPECT_EQ(piped.status, today.status);
    const d88test::ToolRun english = d88test::runTool(
        {"d88unpack", "--lang", "en", "-l", sample, "*", "NONE"}, dir.path().string(), options);
    EXPECT_EQ(english.out, today.out) << locale;
    EXPECT_EQ(english.err, englishNoMatch + "\n") << locale;
  }
}

// --lang holds into pipes, from D88UNPACK too, and for usage errors found
// before it; d88pack takes it as well.
TEST(TerminalLanguageTest, LangEverywhere) {
  const d88test::TempDir dir;
  const std::string sample = std::string(D88UNPACK_SOURCE_DIR) + "/examples/sample.d88";
  const std::string englishNoMatch = "NONE: no file matches";
  d88test::RunOptions defaults;
  defaults.environment = {"D88UNPACK=--lang en"};
  EXPECT_EQ(d88test::runTool({"d88unpack", "-l", sample, "NONE"}, dir.path().string(), defaults)
                .err,
            englishNoMatch + "\n");
  const d88test::ToolRun usage =
      d88test::runTool({"d88unpack", "-k", "--lang", "en", sample}, dir.path().string());
  EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')), "-k: unknown option");
  EXPECT_EQ(usage.err.substr(usage.err.rfind("See ")), "See d88unpack --help for more\n");
  const d88test::ToolRun wrong =
      d88test::runTool({"d88unpack", "--lang", "fr", sample}, dir.path().string());
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err.substr(0, wrong.err.find('\n') + 1),
            d88test::formatted(kUnknownLanguage, "fr"));
  // d88pack speaks it too.
  const d88test::ToolRun pack =
      d88test::runPackTool({"--lang", "en", "-o", "out.d88"}, dir.path().string());
  EXPECT_EQ(pack.err.substr(0, pack.err.find('\n')), "No input file is given");
}

TEST(TerminalLanguageTest, IsNonAsciiUtf8) {
  EXPECT_TRUE(isNonAsciiUtf8("\xE3\x83\x86*"));         // テ*
  EXPECT_FALSE(isNonAsciiUtf8("A*.TXT"));                 // ASCII alone
  EXPECT_FALSE(isNonAsciiUtf8("\x83\x65*"));             // Shift_JIS テ
  EXPECT_FALSE(isNonAsciiUtf8("\xE3\x83"));              // cut short
  EXPECT_FALSE(isNonAsciiUtf8("\xC0\xAF"));              // an overlong form
  EXPECT_FALSE(isNonAsciiUtf8("\xED\xA0\x80"));          // a surrogate
  EXPECT_TRUE(isNonAsciiUtf8("\xF0\x9F\x98\x80"));
}

// In a UTF-8 locale a NAME or -x pattern typed there (UTF-8, not ASCII)
// matches as -u matches it, with or without -u; elsewhere it is the bytes
// it is, and the message shows it as given.
TEST(TerminalLanguageTest, PatternsTypedInAUtf8Locale) {
  // Windows takes every argument as UTF-16, whatever the locale.
  D88TEST_SKIP_UNLESS_POSIX();
  const d88test::TempDir dir;
  const std::string sample = std::string(D88UNPACK_SOURCE_DIR) + "/examples/sample.d88";
  const std::string typed = "\xE3\x83\x86*";  // テ*
  const std::string line = "\x83\x65\x83\x58\x83\x67.TXT";  // テスト.TXT as stored
  d88test::RunOptions utf8Locale;
  utf8Locale.environment = {"LC_ALL=C.UTF-8"};
  d88test::ToolRun run =
      d88test::runTool({"d88unpack", "-l", sample, typed}, dir.path().string(), utf8Locale);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind(line, 0), 0u) << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
  run = d88test::runTool({"d88unpack", "-l", "-u", sample, typed}, dir.path().string(),
                         utf8Locale);
  EXPECT_EQ(run.out.rfind("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.TXT", 0), 0u) << run.out;
  run = d88test::runTool({"d88unpack", "-l", "-x", typed, sample}, dir.path().string(),
                         utf8Locale);
  EXPECT_EQ(run.out.find(line), std::string::npos);
  d88test::RunOptions cLocale;
  cLocale.environment = {"LC_ALL=C"};
  run = d88test::runTool({"d88unpack", "-l", sample, typed}, dir.path().string(), cLocale);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, d88test::formatted(kNoMatch, typed.c_str()));
}

}  // namespace
}  // namespace d88unpack
