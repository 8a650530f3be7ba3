/*
 * Turns the d88pack command line into options, a help or version command, or a usage error. One
 * pass over the arguments fills the options and the list of inputs in the order given; the checks
 * that depend on several options run after it, since options may come in any order. Only the first
 * error found is kept, and reading goes on past it. The small parsers at the top check one value
 * each and write their result only when the whole text is valid.
 */
#include "tool/pack_options.h"

#include <cstdio>
#include <cstring>

#include "d88/d88_format.h"
#include "d88/plain_image.h"
#include "tool/messages.h"

namespace d88unpack {

namespace {

// The usage error `format` (at most one %s) about `argument`.
PackUsageError withArgument(const char* format, const std::string& argument = std::string()) {
  return PackUsageError{format, argument};
}

// The media byte `text` names; false for any other text.
bool parseMedia(const std::string& text, uint8_t* media) {
  if (text == "2d") *media = d88::kMedia2D;
  else if (text == "2dd") *media = d88::kMedia2DD;
  else if (text == "2hd") *media = d88::kMedia2HD;
  else return false;
  return true;
}

// One or two hex digits, with or without 0x before them.
bool parseFill(const std::string& text, uint8_t* fill) {
  std::string digits = text;
  // The prefix is dropped only when something follows it, so "0x" alone keeps its x and fails as a
  // digit below. "0xE5" becomes "E5", which gives 14 * 16 + 5 = 229.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.erase(0, 2);
  }
  if (digits.empty() || digits.size() > 2) return false;
  unsigned value = 0;
  for (const char c : digits) {
    const char* const hex = "0123456789abcdef0123456789ABCDEF";
    const char* const at = std::strchr(hex, c);
    // strchr also finds the terminating zero of the string, so a zero byte within the text has to
    // be refused separately.
    if (c == '\0' || at == nullptr) return false;
    // The table holds the digits twice, in lower and upper case, so the remainder by 16 is the
    // value: 'B' is at index 27, which gives 11.
    value = value * 16 + static_cast<unsigned>((at - hex) % 16);
  }
  *fill = static_cast<uint8_t>(value);
  return true;
}

// One to four hexadecimal digits, no prefix.
bool parseAddress(const std::string& text, uint16_t* address) {
  if (text.empty() || text.size() > 4) return false;
  unsigned value = 0;
  for (const char c : text) {
    const char* const hex = "0123456789abcdef0123456789ABCDEF";
    const char* const at = std::strchr(hex, c);
    if (c == '\0' || at == nullptr) return false;
    // Four digits give at most 0xFFFF, so the cast to 16 bits below loses nothing.
    value = value * 16 + static_cast<unsigned>((at - hex) % 16);
  }
  *address = static_cast<uint16_t>(value);
  return true;
}

// An image number: decimal digits, 1 to 64.
bool parseImageNumber(const std::string& text, int32_t* number) {
  // Two characters are enough for the highest number and keep the sum from overflowing. A number
  // padded to three digits, such as "001", is refused.
  if (text.empty() || text.size() > 2) return false;
  int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > d88::kMaxImages) return false;
  *number = value;
  return true;
}

// "YYYY-MM-DD HH:MM[:SS]" (or a T between the date and the time), a real
// calendar day and time.
bool parseTime(const std::string& text, d88fs::StoredTime* time) {
  int fields[6] = {0, 0, 0, 0, 0, 0};
  const char* const layout = "dddd-dd-dd dd:dd:dd";
  // The short form of 16 characters leaves out the seconds, which stay 0. A length of 17 or 18
  // would end within the seconds.
  const size_t length = text.size();
  if (length != 16 && length != 19) return false;
  int field = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (layout[i] == 'd') {
      if (c < '0' || c > '9') return false;
      fields[field] = fields[field] * 10 + (c - '0');
    } else {
      // Each separator moves on to the next field. The layout has five of them, so field stays
      // within the six entries. Index 10 is the place between date and time, the only one where a
      // T may stand.
      if (c != layout[i] && !(i == 10 && c == 'T')) return false;
      ++field;
    }
  }
  d88fs::StoredTime t{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  // The month is tested first, so daysInMonth is asked only about months 1 to 12.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > d88fs::daysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59) {
    return false;
  }
  *time = t;
  return true;
}

}  // namespace

PackCommandLine parsePackCommandLine(int argc, const char* const* argv) {
  PackCommandLine line;
  PackOptions& o = line.options;
  bool onlyInputs = false;
  bool haveOutput = false;
  // The first option given that writes files onto a disk, which -o excludes.
  std::string fileOption;
  PackUsageError error;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] != nullptr ? argv[i] : "";
    // A single "-" and an empty argument count as inputs, as does everything after "--", even if
    // it begins with a dash.
    if (onlyInputs || arg.empty() || arg[0] != '-' || arg == "-") {
      o.inputs.push_back({arg, std::nullopt, std::nullopt});
      continue;
    }
    if (arg == "--") {
      onlyInputs = true;
      continue;
    }
    // Help and version return at once, so they win over an error recorded earlier, and the
    // arguments after them are not read.
    if (arg == "-h" || arg == "--help") {
      line.command = PackCommand::kHelp;
      return line;
    }
    if (arg == "-V" || arg == "--version") {
      line.command = PackCommand::kVersion;
      return line;
    }
    if (arg == "-n") { o.keepExisting = true; continue; }
    if (arg == "-v") { o.verbose = true; continue; }
    if (arg == "-j") { o.json = true; continue; }
    if (arg == "-u") { o.utf8 = true; continue; }
    if (arg.rfind("--lang=", 0) == 0) {
      // An error doesn't stop the loop: a later --help, --version or --lang still takes effect.
      // Testing error.format keeps the first error from being replaced.
      if (!parseLanguage(arg.substr(7), &o.language) && error.format == nullptr) {
        error = withArgument(kUnknownLanguage, arg.substr(7));
      }
      continue;
    }
    if (arg == "--protect") { o.protect = true; continue; }
    if (arg == "--pad") { o.pad = true; continue; }
    const bool writesFiles =
        arg == "--shorten" || arg == "--force" || arg == "--binary" || arg == "--ascii" ||
        arg == "--basic" || arg == "-a" || arg == "--delete" || arg == "-i" || arg == "-f" ||
        arg == "--as" || arg == "--time" || arg == "--load" || arg == "--exec" || arg == "--boot" ||
        arg == "--mkdir";
    // Only noted here, because -o may still follow; the conflict is checked after the loop.
    if (writesFiles && fileOption.empty()) fileOption = arg;
    if (arg == "--shorten") { o.shorten = true; continue; }
    if (arg == "--force") { o.force = true; continue; }
    if (arg == "--binary") { o.kind = d88fs::FileKind::kBinary; continue; }
    if (arg == "--ascii") { o.kind = d88fs::FileKind::kAscii; continue; }
    if (arg == "--basic") { o.kind = d88fs::FileKind::kBasic; continue; }
    if (arg == "-a") { o.convertText = true; continue; }
    if (arg == "--delete") { o.deleting = true; continue; }
    // Each option listed here needs its own branch below, apart from --blank and --geometry, which
    // share the last one. An option added only here would have its value read as a geometry.
    const bool takesValue = arg == "-o" || arg == "--name" || arg == "--media" ||
                            arg == "--blank" || arg == "--fill" || arg == "--geometry" ||
                            arg == "-F" || arg == "-i" || arg == "-f" || arg == "--as" ||
                            arg == "--time" || arg == "--load" || arg == "--exec" ||
                            arg == "--boot" || arg == "--mkdir" ||
                            arg == "--lang";
    if (!takesValue) {
      if (error.format == nullptr) error = withArgument(kUnknownOption, arg);
      continue;
    }
    if (i + 1 >= argc || argv[i + 1] == nullptr) {
      if (error.format == nullptr) error = withArgument(kMissingValue, arg);
      continue;
    }
    // The next argument is taken as the value whatever it looks like: "-o -v" names the output
    // "-v" and doesn't turn on verbose.
    const std::string value = argv[++i];
    if (arg == "--lang") {
      if (!parseLanguage(value, &o.language) && error.format == nullptr) {
        error = withArgument(kUnknownLanguage, value);
      }
    } else if (arg == "-o") {
      o.output = value;
      haveOutput = true;
    } else if (arg == "--name") {
      o.name = value;
    } else if (arg == "--media") {
      uint8_t media = 0;
      if (parseMedia(value, &media)) o.media = media;
      else if (error.format == nullptr) error = withArgument(kPackUnknownMedia, value);
    } else if (arg == "-i") {
      if (!parseImageNumber(value, &o.image) && error.format == nullptr) {
        error = withArgument(kBadImageList, value);
      }
    } else if (arg == "--load" || arg == "--exec") {
      uint16_t address = 0;
      if (!parseAddress(value, &address)) {
        if (error.format == nullptr) error = withArgument(kPackBadAddress, value);
      } else {
        (arg == "--load" ? o.load : o.exec) = address;
      }
    } else if (arg == "--boot") {
      o.boot = value;
    } else if (arg == "--mkdir") {
      o.directories.push_back(value);
    } else if (arg == "-f") {
      o.fileSystem = value;
    } else if (arg == "--as") {
      o.as = value;
    } else if (arg == "--time") {
      d88fs::StoredTime time;
      if (parseTime(value, &time)) o.time = time;
      else if (error.format == nullptr) error = withArgument(kPackBadTime, value);
    } else if (arg == "-F") {
      d88fs::DiskFormat format;
      // A formatted disk joins the inputs with an empty path, so it keeps its place among the
      // files named before and after it.
      if (d88fs::findDiskFormat(value, &format)) o.inputs.push_back({"", std::nullopt, format});
      else if (error.format == nullptr) error = withArgument(kPackUnknownFormat, value);
    } else if (arg == "--fill") {
      if (!parseFill(value, &o.fill) && error.format == nullptr) {
        error = withArgument(kPackBadFill, value);
      }
    } else {
      // Only --blank and --geometry get here. --blank adds an input of its own each time, while
      // --geometry sets one value, the last one given.
      d88::PlainGeometry geometry;
      if (!d88::parsePlainGeometry(value, &geometry)) {
        if (error.format == nullptr) error = withArgument(kBadGeometry, value);
      } else if (arg == "--blank") {
        o.inputs.push_back({"", geometry, std::nullopt});
      } else {
        o.geometry = geometry;
      }
    }
  }
  // The message names the first such option on the command line, whether it stood before or after
  // -o.
  if (haveOutput && !fileOption.empty() && error.format == nullptr) {
    error = withArgument(kPackFileOptionWithOutput, fileOption);
  }
  // Without -o, two or more inputs mean writing onto a disk; one input is enough when --boot or
  // --mkdir gives something to do. A single input with neither falls through to the missing output
  // error.
  o.onDisk = !haveOutput && (o.inputs.size() >= 2 ||
                             ((o.boot || !o.directories.empty()) && o.inputs.size() == 1));
  if (o.onDisk) {
    for (const PackInput& input : o.inputs) {
      // Inputs from -F and --blank have no path, so they can't take part in writing onto a disk.
      if (input.path.empty() && error.format == nullptr) {
        error = withArgument(kPackFormatWithFiles);
      }
    }
    // --as gives a single name, so it needs exactly two inputs.
    if (o.as && o.inputs.size() != 2 && error.format == nullptr) {
      error = withArgument(kPackAsOneFile);
    }
  }
  // An empty value for -o counts as given above, which rules out writing onto a disk, but it is
  // still refused here as no output.
  if (error.format == nullptr && !o.onDisk && (!haveOutput || o.output.empty())) {
    error = withArgument(kPackNoOutput);
  }
  // Comes after the output check, so a command line with no arguments reports the missing output
  // first.
  if (error.format == nullptr && o.inputs.empty()) error = withArgument(kPackNoInput);
  if (error.format != nullptr) {
    line.command = PackCommand::kUsageError;
    line.error = error;
  }
  return line;
}

}  // namespace d88unpack
