// The language and the encoding a run speaks on each of its streams: the
// stored Shift_JIS bytes and Japanese into files and pipes, as ever; on a
// terminal what its locale says.
#ifndef TOOL_TERMINAL_LANGUAGE_H_
#define TOOL_TERMINAL_LANGUAGE_H_

#include <cstdio>
#include <string>

#include "tool/encoding.h"
#include "tool/platform.h"

namespace d88unpack {

// The language of the messages: a terminal's user's, or the one --lang
// names everywhere.
enum class Language {
  kByTerminal,  // English on a terminal whose user does not read Japanese
  kJapanese,    // --lang ja
  kEnglish,     // --lang en
};

// Whether `text` is valid UTF-8 and not ASCII alone: text typed in a UTF-8
// locale, where the disks' own bytes would be Shift_JIS.
bool isNonAsciiUtf8(const std::string& text);

// The value of --lang, "ja" or "en", into *language; false for any other.
bool parseLanguage(const std::string& value, Language* language);

// Whether a locale takes UTF-8, judged by its text: the first non-empty of
// LC_ALL, LC_CTYPE and LANG names a character set (after a '.', before any
// "@modifier") of "UTF-8" or "utf8", in any letter case.
bool localeTakesUtf8(const std::string& lcAll, const std::string& lcCtype,
                     const std::string& lang);

// Whether a locale's language is Japanese: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG begins with "ja" (none set is the C locale: not
// Japanese).
bool localeIsJapanese(const std::string& lcAll, const std::string& lcMessages,
                      const std::string& lang);

// Whether a run's messages on `stream` are English: under kEnglish, or under
// kByTerminal where the stream is a terminal whose user does not read
// Japanese (`locale`).
bool speaksEnglish(std::FILE* stream, Language language, const TerminalLocale& locale);

// How a run shows its texts on `stream`: UTF-8 where `utf8Asked` (-u) or
// where the stream is a terminal that takes UTF-8 (`locale`), once
// `converter` (owned by the caller, outliving the result) opens, else the
// stored bytes; in English where speaksEnglish; filtered for a terminal
// where it is one.
Encoding shownOn(std::FILE* stream, bool utf8Asked, Language language,
                 const TerminalLocale& locale, Cp932Converter* converter);

}  // namespace d88unpack

#endif  // TOOL_TERMINAL_LANGUAGE_H_
