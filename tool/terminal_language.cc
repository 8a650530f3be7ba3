/*
 * Decides in which language and encoding a stream is written, from locale texts, the --lang choice
 * and whether the stream is a terminal. The locale tests work only on the strings passed in, while
 * shownOn takes its verdicts ready-made in a TerminalLocale and asks speaksEnglish for the
 * language. Nothing is kept between calls except the caller's converter, which shownOn may open.
 */
#include "tool/terminal_language.h"

#include <cctype>

namespace d88unpack {

namespace {

const std::string& firstSet(const std::string& a, const std::string& b, const std::string& c) {
  return !a.empty() ? a : !b.empty() ? b : c;
}

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool isNonAsciiUtf8(const std::string& text) {
  bool ascii = true;
  for (size_t at = 0; at < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    ascii = false;
    // A lead byte of 2 to 4 bytes, shortest forms only, below U+110000.
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 0;
    // Checked before the loop below, so that text[at + k] stays inside the text: "\xE3\x83" needs
    // 3 bytes, has 2 and is refused.
    if (length == 0 || at + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return false;
    }
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    // The second byte rules out overlong forms (E0, F0), surrogates (ED) and values past U+10FFFF
    // (F4).
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
      return false;
    }
    at += length;
  }
  return !ascii;
}

bool parseLanguage(const std::string& value, Language* language) {
  if (value == "ja") {
    *language = Language::kJapanese;
  } else if (value == "en") {
    *language = Language::kEnglish;
  } else {
    return false;
  }
  return true;
}

bool localeTakesUtf8(const std::string& lcAll, const std::string& lcCtype,
                     const std::string& lang) {
  const std::string& locale = firstSet(lcAll, lcCtype, lang);
  const size_t dot = locale.find('.');
  if (dot == std::string::npos) return false;
  // In "de_DE.UTF-8@euro" the dot is at 5 and the '@' at 11, which leaves 5 characters, "UTF-8".
  // Without an '@' the count is huge and substr stops at the end.
  const std::string set = lowered(locale.substr(dot + 1, locale.find('@', dot) - dot - 1));
  return set == "utf-8" || set == "utf8";
}

bool localeIsJapanese(const std::string& lcAll, const std::string& lcMessages,
                      const std::string& lang) {
  const std::string& locale = firstSet(lcAll, lcMessages, lang);
  return locale.rfind("ja", 0) == 0;
}

bool speaksEnglish(std::FILE* stream, Language language, const TerminalLocale& locale) {
  return language == Language::kEnglish ||
         (language == Language::kByTerminal && !locale.japanese && isTerminal(stream));
}

Encoding shownOn(std::FILE* stream, bool utf8Asked, Language language,
                 const TerminalLocale& locale, Cp932Converter* converter) {
  const bool terminal = isTerminal(stream);
  // The converter is opened only when UTF-8 is wanted, and one already open is reused.
  const bool utf8 = (utf8Asked || (terminal && locale.utf8)) &&
                    (converter->isOpen() || converter->open());
  const Encoding base = utf8 ? Encoding(converter) : Encoding();
  return base.onTerminal(terminal).inEnglish(speaksEnglish(stream, language, locale));
}

}  // namespace d88unpack
