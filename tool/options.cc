#include "tool/options.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "d88fs/file_systems.h"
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

// The language the last valid --lang of the arguments names, wherever it
// stands, so that even a usage error found before it speaks it; kByTerminal
// for none.
Language languageAsked(int argc, const char* const* argv) {
  Language language = Language::kByTerminal;
  for (int index = 1; index < argc && argv[index] != nullptr; ++index) {
    const std::string argument = argv[index];
    if (argument == "--") break;
    if (argument == "--lang" && index + 1 < argc && argv[index + 1] != nullptr) {
      parseLanguage(argv[++index], &language);
    } else if (argument.rfind("--lang=", 0) == 0) {
      parseLanguage(argument.substr(7), &language);
    }
  }
  return language;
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
constexpr unsigned kEveryMode = ~0u;

// The modes the option letter `letter` goes with.
unsigned modesOf(char letter) {
  switch (letter) {
    case 's':
      return kExtractOnly;
    case 'a':
      return bit(Mode::kExtract) | bit(Mode::kPipe);
    case 'n':
    case 'd':
      return kCreatingModes;
    case 'v':
      return kListingModes | bit(Mode::kRaw) | bit(Mode::kInfo);
    case 'r':
      return kEntryModes;
    case 'j':
      return kListingModes | bit(Mode::kInfo);
    default:
      return kEveryMode;
  }
}

struct Parser {
  CommandLine result;
  // Parsing the defaults of D88UNPACK: options alone, no container.
  bool defaultsOnly = false;
  // The option letters given, in order ('R' for --raw, 'I' for --info).
  std::string given;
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
      given += letter;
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
          restricted.emplace_back(option, modesOf(letter));
          break;
        case 'n':
          result.options.noReplace = true;
          restricted.emplace_back(option, modesOf(letter));
          break;
        case 'v':
          result.options.verbose = true;
          restricted.emplace_back(option, modesOf(letter));
          break;
        case 'u':
          // Set by asksForUtf8, wherever it stands.
          break;
        case 'r':
          result.options.recursive = true;
          restricted.emplace_back(option, modesOf(letter));
          break;
        case 'b':
          result.options.bootSector = true;
          break;
        case 'a':
          result.options.asText = true;
          restricted.emplace_back(option, modesOf(letter));
          break;
        case 'm':
          result.options.many = true;
          break;
        case 'j':
          result.options.json = true;
          restricted.emplace_back(option, modesOf(letter));
          break;
        case 'h':
          help = true;
          break;
        case 'V':
          version = true;
          break;
        case 'q':
          result.options.quiet = true;
          break;
        case 'd':
        case 'f':
        case 'x':
        case 'i': {
          std::string value = argument.substr(at + 1);
          if (value.empty()) {
            if (*index + 1 >= argc) return fail(filled(kMissingValue, option));
            value = argv[++*index];
          }
          if (value.empty()) return fail(filled(kMissingValue, option));
          if (letter == 'd') {
            result.options.outputDirectory = value;
            restricted.emplace_back(option, modesOf(letter));
          } else if (letter == 'x') {
            result.options.excludes.push_back(value);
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
      if (defaultsOnly && (argument == "--" || argument.empty() || argument[0] != '-')) {
        return fail(filled(kNotAnOption, argument));
      }
      if (optionsEnded || argument.empty() || argument[0] != '-') {
        operands.push_back(argument);
        continue;
      }
      if (argument != "--") result.options.anyOption = true;
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "--help") {
        help = true;
      } else if (argument == "--version") {
        version = true;
      } else if (argument == "--raw") {
        given += 'R';
        setMode(Mode::kRaw, argument);
      } else if (argument == "--info") {
        given += 'I';
        setMode(Mode::kInfo, argument);
      } else if (argument == "--geometry" || argument.rfind("--geometry=", 0) == 0) {
        given += 'G';
        std::string value = argument.size() > 10 ? argument.substr(11) : "";
        if (argument.size() == 10) {
          if (index + 1 >= argc || argv[index + 1] == nullptr) {
            return fail(filled(kMissingValue, argument));
          }
          value = argv[++index];
        }
        d88::PlainGeometry geometry;
        if (!d88::parsePlainGeometry(value, &geometry)) return fail(filled(kBadGeometry, value));
        result.options.geometry = geometry;
      } else if (argument == "--lang" || argument.rfind("--lang=", 0) == 0) {
        given += 'L';
        std::string value = argument.size() > 6 ? argument.substr(7) : "";
        if (argument.size() == 6) {
          if (index + 1 >= argc || argv[index + 1] == nullptr) {
            return fail(filled(kMissingValue, argument));
          }
          value = argv[++index];
        }
        if (!parseLanguage(value, &result.options.language)) {
          return fail(filled(kUnknownLanguage, value));
        }
      } else if (argument.size() == 1 || argument[1] == '-') {
        return fail(filled(kUnknownOption, argument));
      } else if (!shortOptions(argc, argv, &index)) {
        return false;
      }
    }
    // -h and -V are for the command line; as defaults they mean nothing.
    if ((help || version) && !defaultsOnly) {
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
    if (defaultsOnly) {
      result.command = Command::kRun;
      return true;
    }
    if (operands.empty()) return fail(filled(kNoContainer));
    // --raw and --info take whole images: no entry to pick.
    if ((result.options.mode == Mode::kRaw || result.options.mode == Mode::kInfo) &&
        operands.size() > 1 && !result.options.many) {
      return fail(filled(kConflict, modeOption, operands[1]));
    }
    result.options.container = operands[0];
    if (result.options.many) {
      result.options.containers = operands;
    } else {
      result.options.names.assign(operands.begin() + 1, operands.end());
    }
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
      if (argument[at] == 'd' || argument[at] == 'i' || argument[at] == 'f' ||
          argument[at] == 'x') {
        // The rest is the value, or the next argument is.
        if (at + 1 == argument.size()) ++index;
        break;
      }
    }
  }
  return false;
}

// Adds to the options of `line` (a command line parsed without error) the
// defaults parsed into `defaults` (`utf8`: they ask for -u): a mode and the
// values of -d, -i and -f where the line has none, the flags; a default that
// the resulting mode does not take, or that conflicts with the line (-b and
// -f), is dropped.
void mergeDefaults(const Parser& defaults, bool utf8, Parser& line) {
  Options& options = line.result.options;
  const Options& given = defaults.result.options;
  // The defaults' mode, where the line has none, unless the line's options
  // or NAMEs do not go with it.
  if (line.modeOption.empty() && !defaults.modeOption.empty()) {
    bool fits = options.names.empty() || (given.mode != Mode::kRaw && given.mode != Mode::kInfo);
    for (const auto& option : line.restricted) fits = fits && (option.second & bit(given.mode));
    if (fits) options.mode = given.mode;
  }
  const unsigned mode = bit(options.mode);
  const bool lineHasFileSystem = !options.fileSystem.empty();
  const bool lineHasBoot = options.bootSector;
  // The defaults' -x patterns, all of them, where the line gives none.
  bool takeDefaultExcludes = options.excludes.empty();
  for (const char letter : defaults.given) {
    if ((modesOf(letter) & mode) == 0) continue;
    switch (letter) {
      case 's':
        options.split = true;
        break;
      case 'n':
        options.noReplace = true;
        break;
      case 'v':
        options.verbose = true;
        break;
      case 'r':
        options.recursive = true;
        break;
      case 'j':
        options.json = true;
        break;
      case 'a':
        options.asText = true;
        break;
      case 'b':
        if (!lineHasFileSystem) options.bootSector = true;
        break;
      case 'd':
        if (options.outputDirectory.empty()) options.outputDirectory = given.outputDirectory;
        break;
      case 'i':
        if (options.images.empty()) options.images = given.images;
        break;
      case 'x':
        if (takeDefaultExcludes) options.excludes = given.excludes;
        takeDefaultExcludes = false;
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'f':
        if (!lineHasFileSystem && !lineHasBoot) options.fileSystem = given.fileSystem;
        break;
      case 'G':
        if (!options.geometry) options.geometry = given.geometry;
        break;
      case 'L':
        if (options.language == Language::kByTerminal) options.language = given.language;
        break;
      default:
        break;
    }
  }
  options.utf8 = options.utf8 || utf8;
  options.anyOption = true;
}

}  // namespace

std::string UsageError::shownWith(const Encoding& encoding) const {
  // The texts hold at most two %s and nothing else that formats.
  const std::string text = (variable.empty() ? "" : variable + ": ") + encoding.text(format);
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

CommandLine parseCommandLine(int argc, const char* const* argv, const std::string& defaults) {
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
  parser.result.options.language = languageAsked(argc, argv);
  if (parser.result.command == Command::kHelp || parser.result.command == Command::kVersion) {
    return parser.result;
  }
  // The defaults as an argument vector of their own.
  std::vector<std::string> words = {"D88UNPACK"};
  for (size_t at = 0; at < defaults.size();) {
    const size_t start = defaults.find_first_not_of(" \t\n", at);
    if (start == std::string::npos) break;
    const size_t end = std::min(defaults.find_first_of(" \t\n", start), defaults.size());
    words.push_back(defaults.substr(start, end - start));
    at = end;
  }
  if (words.size() == 1) return parser.result;
  std::vector<const char*> argvOfDefaults;
  for (const std::string& word : words) argvOfDefaults.push_back(word.c_str());
  const int count = static_cast<int>(argvOfDefaults.size());
  Parser fromDefaults;
  fromDefaults.defaultsOnly = true;
  fromDefaults.parse(count, argvOfDefaults.data());
  if (fromDefaults.result.command == Command::kUsageError) {
    CommandLine error = fromDefaults.result;
    error.error.variable = kDefaultsVariable;
    error.options.utf8 = parser.result.options.utf8 || asksForUtf8(count, argvOfDefaults.data());
    error.options.language = parser.result.options.language != Language::kByTerminal
                                 ? parser.result.options.language
                                 : languageAsked(count, argvOfDefaults.data());
    return error;
  }
  if (parser.result.command != Command::kRun) return parser.result;
  mergeDefaults(fromDefaults, asksForUtf8(count, argvOfDefaults.data()), parser);
  return parser.result;
}

}  // namespace d88unpack
