#include "tool/options.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "fs/file_systems.h"
#include "tool/messages.h"

namespace d88unpack {

namespace {

constexpr int64_t kLargestNumber = std::numeric_limits<int32_t>::max();

UsageError filled(const char* format, const std::string& first = std::string(),
                  const std::string& second = std::string()) {
  UsageError error;
  error.format = format;
  error.first = first;
  error.second = second;
  return error;
}

// Reads a decimal number from text[*at] on; false when there is no digit.
bool parseNumber(const std::string& text, size_t* at, int64_t* number) {
  const size_t start = *at;
  int64_t value = 0;
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
    value = std::min<int64_t>(value * 10 + (text[*at] - '0'), kLargestNumber);
    ++*at;
  }
  *number = value;
  return *at > start;
}

// The option letters and what each goes with. A mode letter sets the mode;
// the others are allowed in the modes their mask names.
constexpr unsigned bit(Mode mode) { return 1u << static_cast<unsigned>(mode); }
constexpr unsigned kExtractOnly = bit(Mode::kExtract);
// What says where and how files are made: the run's files, --raw's images.
constexpr unsigned kCreatingModes = bit(Mode::kExtract) | bit(Mode::kRaw);
constexpr unsigned kListingModes = bit(Mode::kExtract) | bit(Mode::kList) | bit(Mode::kTest);
// What walks directories and their entries: every mode but --raw.
constexpr unsigned kEntryModes = kListingModes | bit(Mode::kPipe);

struct Parser {
  CommandLine result;
  bool help = false;
  bool version = false;
  std::string modeOption;  // the mode option given first, "" for none
  std::string secondMode;  // the first other mode option given after it
  // A -f name other than the first one given, "" for none.
  std::string otherFileSystem;
  // The first option given that goes only with some modes, and those modes.
  std::vector<std::pair<std::string, unsigned>> restricted;

  bool fail(UsageError error) {
    result.command = Command::kUsageError;
    result.error = std::move(error);
    return false;
  }

  // A second, different mode is found once the whole line is read, so that
  // -h still wins over it.
  bool setMode(Mode mode, const std::string& option) {
    if (modeOption.empty()) {
      modeOption = option;
      result.options.mode = mode;
    } else if (modeOption != option && secondMode.empty()) {
      secondMode = option;
    }
    return true;
  }

  // One argument of short options, "-" and then letters; the value of -d or
  // -i may be the next argument, taken by advancing *index.
  bool shortOptions(int argc, const char* const* argv, int* index) {
    const std::string argument = argv[*index];
    for (size_t at = 1; at < argument.size(); ++at) {
      const char letter = argument[at];
      const std::string option = std::string("-") + letter;
      switch (letter) {
        case 'l':
          if (!setMode(Mode::kList, option)) return false;
          break;
        case 't':
          if (!setMode(Mode::kTest, option)) return false;
          break;
        case 'p':
          if (!setMode(Mode::kPipe, option)) return false;
          break;
        case 's':
          result.options.split = true;
          restricted.emplace_back(option, kExtractOnly);
          break;
        case 'n':
          result.options.noReplace = true;
          restricted.emplace_back(option, kCreatingModes);
          break;
        case 'v':
          result.options.verbose = true;
          restricted.emplace_back(option, kListingModes | bit(Mode::kRaw) | bit(Mode::kInfo));
          break;
        case 'u':
          // Set by asksForUtf8, wherever it stands.
          break;
        case 'r':
          result.options.recursive = true;
          restricted.emplace_back(option, kEntryModes);
          break;
        case 'b':
          result.options.bootSector = true;
          break;
        case 'j':
          result.options.json = true;
          restricted.emplace_back(option, kListingModes | bit(Mode::kInfo));
          break;
        case 'h':
          help = true;
          break;
        case 'V':
          version = true;
          break;
        case 'd':
        case 'f':
        case 'i': {
          std::string value = argument.substr(at + 1);
          if (value.empty()) {
            if (*index + 1 >= argc) return fail(filled(kMissingValue, option));
            value = argv[++*index];
          }
          if (value.empty()) return fail(filled(kMissingValue, option));
          if (letter == 'd') {
            result.options.outputDirectory = value;
            restricted.emplace_back(option, kCreatingModes);
          } else if (letter == 'f') {
            return fileSystem(value);
          } else {
            result.options.images.clear();
            if (!parseImageList(value, &result.options.images)) {
              return fail(filled(kBadImageList, value));
            }
          }
          return true;
        }
        default:
          return fail(filled(kUnknownOption, at == 1 ? argument : option));
      }
    }
    return true;
  }

  // The value of -f: a registered file system's name.
  bool fileSystem(const std::string& name) {
    const std::vector<std::string> names = d88fs::fileSystemNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      std::string list;
      for (const std::string& known : names) list += (list.empty() ? "" : ", ") + known;
      return fail(filled(kUnknownFileSystem, name, list));
    }
    std::string& chosen = result.options.fileSystem;
    if (chosen.empty()) {
      chosen = name;
    } else if (chosen != name && otherFileSystem.empty()) {
      otherFileSystem = name;
    }
    return true;
  }

  bool parse(int argc, const char* const* argv) {
    bool optionsEnded = false;
    std::vector<std::string> operands;
    for (int index = 1; index < argc; ++index) {
      const std::string argument = argv[index] != nullptr ? argv[index] : "";
      if (optionsEnded || argument.empty() || argument[0] != '-') {
        operands.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "--help") {
        help = true;
      } else if (argument == "--version") {
        version = true;
      } else if (argument == "--raw") {
        setMode(Mode::kRaw, argument);
      } else if (argument == "--info") {
        setMode(Mode::kInfo, argument);
      } else if (argument.size() == 1 || argument[1] == '-') {
        return fail(filled(kUnknownOption, argument));
      } else if (!shortOptions(argc, argv, &index)) {
        return false;
      }
    }
    if (help || version) {
      result.command = help ? Command::kHelp : Command::kVersion;
      return true;
    }
    if (!secondMode.empty()) return fail(filled(kConflict, modeOption, secondMode));
    const std::string& fileSystem = result.options.fileSystem;
    if (!otherFileSystem.empty()) {
      return fail(filled(kConflict, "-f " + fileSystem, "-f " + otherFileSystem));
    }
    if (result.options.bootSector && !fileSystem.empty()) {
      return fail(filled(kConflict, "-b", "-f " + fileSystem));
    }
    for (const auto& option : restricted) {
      if ((option.second & bit(result.options.mode)) == 0) {
        return fail(filled(kConflict, modeOption, option.first));
      }
    }
    if (operands.empty()) return fail(filled(kNoContainer));
    // --raw and --info take whole images: no entry to pick.
    if ((result.options.mode == Mode::kRaw || result.options.mode == Mode::kInfo) &&
        operands.size() > 1) {
      return fail(filled(kConflict, modeOption, operands[1]));
    }
    result.options.container = operands[0];
    result.options.names.assign(operands.begin() + 1, operands.end());
    result.command = Command::kRun;
    return true;
  }
};

bool asksForUtf8(int argc, const char* const* argv) {
  for (int index = 1; index < argc && argv[index] != nullptr; ++index) {
    const std::string argument = argv[index];
    if (argument == "--") return false;
    if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') continue;
    for (size_t at = 1; at < argument.size(); ++at) {
      if (argument[at] == 'u') return true;
      if (argument[at] == 'd' || argument[at] == 'i' || argument[at] == 'f') {
        // The rest is the value, or the next argument is.
        if (at + 1 == argument.size()) ++index;
        break;
      }
    }
  }
  return false;
}

}  // namespace

std::string UsageError::shownWith(const Encoding& encoding) const {
  // The texts hold at most two %s and nothing else that formats.
  const std::string text = encoding.text(format);
  const int size = std::snprintf(nullptr, 0, text.c_str(), first.c_str(), second.c_str());
  std::string line(static_cast<size_t>(size > 0 ? size : 0) + 1, '\0');
  std::snprintf(&line[0], line.size(), text.c_str(), first.c_str(), second.c_str());
  line.pop_back();
  return line;
}

bool Options::selectsImage(int64_t number) const {
  if (images.empty()) return true;
  for (const ImageRange& range : images) {
    if (range.first <= number && number <= range.last) return true;
  }
  return false;
}

bool parseImageList(const std::string& text, std::vector<ImageRange>* ranges) {
  size_t at = 0;
  while (true) {
    const size_t start = at;
    ImageRange range;
    if (!parseNumber(text, &at, &range.first) || range.first < 1) return false;
    range.last = range.first;
    if (at < text.size() && text[at] == '-') {
      ++at;
      if (!parseNumber(text, &at, &range.last) || range.last < range.first) {
        return false;
      }
    }
    range.text = text.substr(start, at - start);
    ranges->push_back(range);
    if (at == text.size()) return true;
    if (text[at] != ',') return false;
    ++at;
  }
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) {
    CommandLine none;
    none.command = Command::kNoArgument;
    return none;
  }
  Parser parser;
  parser.parse(argc, argv);
  // -u counts wherever it stands, so that even a usage error found before
  // it is shown in UTF-8.
  parser.result.options.utf8 = asksForUtf8(argc, argv);
  return parser.result;
}

}  // namespace d88unpack
