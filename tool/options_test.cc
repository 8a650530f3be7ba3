// The command line, parsed into options or a usage error.
#include "tool/options.h"

#include <gtest/gtest.h>

#include <vector>

#include "tool/messages.h"

namespace d88unpack {
namespace {

// Puts the program's name at argv[0], where parseCommandLine expects it, and takes the list by
// value so the insertion leaves a caller's table row alone. An empty list still gives argc 1.
CommandLine parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "d88unpack");
  return parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// Builds the expected message from the same format constants the parser uses, so rewording a
// message does not break the tests. An unused b is harmless, as printf ignores surplus arguments;
// text past 255 characters would be cut.
std::string filled(const char* format, const char* a, const char* b = "") {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Each row states the whole outcome, defaults included, so an option that disturbs a field it has
// nothing to do with fails here as well.
TEST(OptionsTest, ParsesWhatIsGiven) {
  const struct {
    std::vector<const char*> arguments;
    // kExtract is what a line without a mode option gives. Repeating the same mode is accepted:
    // "-lv -l" stays kList, where two different modes conflict.
    Mode mode;
    const char* container;
    std::vector<std::string> names;
    const char* outputDirectory;
    bool split, noReplace, verbose;
    // Counts ranges, not the images in them: "1,3-5" is 2 although it covers four images. A second
    // -i does not add to the first, so "-i 9 -i 2" leaves 1.
    size_t imageRanges;
  } cases[] = {
      {{"disk.d88"}, Mode::kExtract, "disk.d88", {}, "", false, false, false, 0},
      {{"-l", "disk.d88"}, Mode::kList, "disk.d88", {}, "", false, false, false, 0},
      {{"disk.d88", "-t", "*.TXT", "A"}, Mode::kTest, "disk.d88", {"*.TXT", "A"}, "",
       false, false, false, 0},
      {{"-p", "disk.d88", "X"}, Mode::kPipe, "disk.d88", {"X"}, "", false, false, false, 0},
      {{"-snv", "-d", "out", "disk.d88"}, Mode::kExtract, "disk.d88", {}, "out", true, true,
       true, 0},
      {{"-dout/sub", "-i1,3-5", "disk.d88"}, Mode::kExtract, "disk.d88", {}, "out/sub", false,
       false, false, 2},
      {{"-i", "9", "-i", "2", "disk.d88"}, Mode::kExtract, "disk.d88", {}, "", false, false,
       false, 1},
      {{"-lv", "-l", "disk.d88"}, Mode::kList, "disk.d88", {}, "", false, false, true, 0},
      {{"-tuj", "disk.d88"}, Mode::kTest, "disk.d88", {}, "", false, false, false, 0},
      {{"--raw", "-bvn", "-dout", "-i2", "disk.d88"}, Mode::kRaw, "disk.d88", {}, "out", false,
       true, true, 1},
      {{"--", "-disk.d88", "-l"}, Mode::kExtract, "-disk.d88", {"-l"}, "", false, false, false,
       0},
      {{"--info", "-vju", "-ffat", "-i1", "disk.d88"}, Mode::kInfo, "disk.d88", {}, "", false,
       false, true, 1},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.arguments);
    // ASSERT leaves the test at a row that does not run, since the options of a failed line say
    // nothing about the fields compared below. The label reads arguments[0], so no row may have an
    // empty list.
    ASSERT_EQ(line.command, Command::kRun) << c.arguments[0];
    const Options& o = line.options;
    EXPECT_EQ(o.mode, c.mode) << c.arguments[0];
    // The first operand is the container, wherever options stand around it. After "--" a leading
    // dash no longer makes an option: "-- -disk.d88 -l" gives container "-disk.d88" and the name
    // "-l", with the mode still kExtract.
    EXPECT_EQ(o.container, c.container);
    // Compared in order: operands after the container are kept as given, and patterns such as
    // "*.TXT" are not expanded here.
    EXPECT_EQ(o.names, c.names);
    EXPECT_EQ(o.outputDirectory, c.outputDirectory);
    EXPECT_EQ(o.split, c.split);
    EXPECT_EQ(o.noReplace, c.noReplace);
    EXPECT_EQ(o.verbose, c.verbose);
    EXPECT_EQ(o.images.size(), c.imageRanges) << c.arguments[0];
  }
}

TEST(OptionsTest, FileSystemByName) {
  EXPECT_EQ(parse({"disk.d88"}).options.fileSystem, "");
  // In a cluster, a letter that takes a value claims the rest of the argument: "-tffat" is -t and
  // then -f with "fat".
  EXPECT_EQ(parse({"-tffat", "disk.d88"}).options.fileSystem, "fat");
  // Once more with the same name counts once; -f goes with every mode.
  for (const char* mode : {"-l", "-t", "-p", "--raw", "-v"}) {
    // The separate and the attached form must store the same text, or the second would count as a
    // different system and conflict with the first.
    const CommandLine line = parse({mode, "-f", "fixed", "-ffixed", "disk.d88"});
    EXPECT_EQ(line.command, Command::kRun) << mode;
    EXPECT_EQ(line.options.fileSystem, "fixed") << mode;
  }
  // "u" is no known file system, so this line is a usage error too; the check is that the letter
  // is not also read as -u.
  EXPECT_FALSE(parse({"-fu", "disk.d88"}).options.utf8);  // the value of -f
}

TEST(OptionsTest, Utf8WhereverItStands) {
  EXPECT_TRUE(parse({"-tuj", "disk.d88"}).options.utf8);
  // The scan for -u has to go on past the first error, so that the message about that error can
  // itself be shown in the right encoding.
  EXPECT_TRUE(parse({"-k", "disk.d88", "-u"}).options.utf8);  // a usage error before it
  EXPECT_FALSE(parse({"-du", "disk.d88"}).options.utf8);       // the value of -d
  // A separate value is taken even when it begins with a dash, so -u is the directory here.
  EXPECT_FALSE(parse({"-d", "-u", "disk.d88"}).options.utf8);
  EXPECT_FALSE(parse({"--", "-u"}).options.utf8);
  EXPECT_TRUE(parse({"-j", "disk.d88"}).options.json);
}

TEST(OptionsTest, HelpVersionAndNoArgument) {
  // No argument at all is a command of its own, distinct from the kNoContainer usage error that
  // "-l" alone gives.
  EXPECT_EQ(parse({}).command, Command::kNoArgument);
  EXPECT_EQ(parse({"-h"}).command, Command::kHelp);
  EXPECT_EQ(parse({"disk.d88", "--help"}).command, Command::kHelp);
  // Help wins over errors: -l with -p would otherwise be a conflict.
  EXPECT_EQ(parse({"-l", "-p", "-h"}).command, Command::kHelp);
  EXPECT_EQ(parse({"-V"}).command, Command::kVersion);
  EXPECT_EQ(parse({"--version"}).command, Command::kVersion);
  // After "--" the "-h" is a container name, so the line is an ordinary run.
  EXPECT_EQ(parse({"--", "-h"}).command, Command::kRun);
}

// The expected texts fix which argument gets the blame. An unknown letter is named without its
// cluster ("-lk" reports "-k"), while an unknown long option is named whole. Two modes are named
// in the order given, but a mode comes before an option it does not take: "-n -p" reports "-p" and
// then "-n". An empty value, as in -i "", counts as a missing one.
TEST(OptionsTest, UsageErrorsSayWhatIsWrong) {
  const struct {
    std::vector<const char*> arguments;
    std::string error;
  } cases[] = {
      {{"-k", "disk.d88"}, filled(kUnknownOption, "-k")},
      {{"-lk", "disk.d88"}, filled(kUnknownOption, "-k")},
      {{"--list", "disk.d88"}, filled(kUnknownOption, "--list")},
      {{"-", "disk.d88"}, filled(kUnknownOption, "-")},
      {{"disk.d88", "-d"}, filled(kMissingValue, "-d")},
      {{"-i", "", "disk.d88"}, filled(kMissingValue, "-i")},
      {{"-l", "-p", "disk.d88"}, filled(kConflict, "-l", "-p")},
      {{"-t", "-p", "disk.d88"}, filled(kConflict, "-t", "-p")},
      {{"-l", "-d", "out", "disk.d88"}, filled(kConflict, "-l", "-d")},
      {{"-t", "-s", "disk.d88"}, filled(kConflict, "-t", "-s")},
      {{"-n", "-p", "disk.d88"}, filled(kConflict, "-p", "-n")},
      {{"-p", "-v", "disk.d88"}, filled(kConflict, "-p", "-v")},
      {{"-p", "-j", "disk.d88"}, filled(kConflict, "-p", "-j")},
      {{"--raw", "disk.d88", "A.TXT"}, filled(kConflict, "--raw", "A.TXT")},
      {{"--raw", "-l", "disk.d88"}, filled(kConflict, "--raw", "-l")},
      {{"-p", "--raw", "disk.d88"}, filled(kConflict, "-p", "--raw")},
      {{"--raw", "-s", "disk.d88"}, filled(kConflict, "--raw", "-s")},
      {{"--raw", "-r", "disk.d88"}, filled(kConflict, "--raw", "-r")},
      {{"--raw", "-j", "disk.d88"}, filled(kConflict, "--raw", "-j")},
      {{"--info", "disk.d88", "A.TXT"}, filled(kConflict, "--info", "A.TXT")},
      {{"--info", "-r", "disk.d88"}, filled(kConflict, "--info", "-r")},
      {{"--info", "-d", "out", "disk.d88"}, filled(kConflict, "--info", "-d")},
      {{"--info", "-s", "disk.d88"}, filled(kConflict, "--info", "-s")},
      {{"--info", "-n", "disk.d88"}, filled(kConflict, "--info", "-n")},
      {{"--info", "-l", "disk.d88"}, filled(kConflict, "--info", "-l")},
      {{"-f", "hfs", "disk.d88"}, filled(kUnknownFileSystem, "hfs", "fat, hubasic, n88, fbasic, fixed")},
      {{"-f"}, filled(kMissingValue, "-f")},
      {{"-ffat", "-f", "fixed", "disk.d88"}, filled(kConflict, "-f fat", "-f fixed")},
      {{"-b", "-f", "fat", "disk.d88"}, filled(kConflict, "-b", "-f fat")},
      {{"-l"}, kNoContainer},
      {{"--"}, kNoContainer},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.arguments);
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    EXPECT_EQ(line.command, Command::kUsageError) << c.arguments[0];
    // A default Encoding is expected to show the message constants as they stand, which is the
    // form filled() produces.
    EXPECT_EQ(line.error.shownWith(Encoding()), c.error) << c.arguments[0];
  }
}

// Like parse(), with the defaults passed in as text, so these tests need not change the process's
// environment.
CommandLine parseWith(const std::string& defaults, std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "d88unpack");
  return parseCommandLine(static_cast<int>(arguments.size()), arguments.data(), defaults);
}

// D88UNPACK's defaults: replaced by the line's mode and values, added as
// flags, dropped where the line's mode or options do not take them.
TEST(OptionsTest, DefaultsFromTheEnvironment) {
  // What would be a conflict within one line is resolved in the line's favour here: default "-d
  // out -s" with "-l C" lists and drops both, where "-l -d out" on the line itself is an error. A
  // default mode gives way too: "--raw" with the name A.TXT becomes an extraction, since --raw
  // takes no names.
  const struct {
    const char* defaults;
    std::vector<const char*> arguments;
    Mode mode;
    const char* outputDirectory;
    // A default -b yields to -f on the line and a default -f to -b, because the two cannot stand
    // together.
    bool split, utf8, bootSector;
    const char* fileSystem;
  } cases[] = {
      {"-u", {"-l", "C"}, Mode::kList, "", false, true, false, ""},
      {" -l\t", {"C"}, Mode::kList, "", false, false, false, ""},
      {"-l", {"-t", "C"}, Mode::kTest, "", false, false, false, ""},
      {"-d out -s", {"-l", "C"}, Mode::kList, "", false, false, false, ""},
      {"-d out -s", {"C"}, Mode::kExtract, "out", true, false, false, ""},
      {"-dout", {"-d", "other", "C"}, Mode::kExtract, "other", false, false, false, ""},
      {"-b", {"-f", "fat", "C"}, Mode::kExtract, "", false, false, false, "fat"},
      {"-f n88", {"-b", "C"}, Mode::kExtract, "", false, false, true, ""},
      {"-f n88", {"C"}, Mode::kExtract, "", false, false, false, "n88"},
      {"-l", {"-s", "C"}, Mode::kExtract, "", true, false, false, ""},
      {"--raw", {"C", "A.TXT"}, Mode::kExtract, "", false, false, false, ""},
      {"--info -v", {"C"}, Mode::kInfo, "", false, false, false, ""},
  };
  for (const auto& c : cases) {
    const CommandLine line = parseWith(c.defaults, c.arguments);
    ASSERT_EQ(line.command, Command::kRun) << c.defaults;
    EXPECT_EQ(line.options.mode, c.mode) << c.defaults;
    EXPECT_EQ(line.options.outputDirectory, c.outputDirectory) << c.defaults;
    EXPECT_EQ(line.options.split, c.split) << c.defaults;
    EXPECT_EQ(line.options.utf8, c.utf8) << c.defaults;
    EXPECT_EQ(line.options.bootSector, c.bootSector) << c.defaults;
    EXPECT_EQ(line.options.fileSystem, c.fileSystem) << c.defaults;
  }
  // Defaults must be valid by themselves before they are merged: "-l -s" fails here, although a
  // default "-l" with -s on the line runs. Operands and "--" are refused, and the prefix tells the
  // user that the fault is not in what was typed.
  const struct {
    const char* defaults;
    std::string error;
  } errors[] = {
      {"C", "D88UNPACK: " + filled(kNotAnOption, "C")},
      {"-l --", "D88UNPACK: " + filled(kNotAnOption, "--")},
      {"-l -p", "D88UNPACK: " + filled(kConflict, "-l", "-p")},
      {"-k", "D88UNPACK: " + filled(kUnknownOption, "-k")},
      {"-l -s", "D88UNPACK: " + filled(kConflict, "-l", "-s")},
  };
  for (const auto& c : errors) {
    // The line itself is a valid "C", so the error can come from the defaults alone.
    const CommandLine line = parseWith(c.defaults, {"C"});
    EXPECT_EQ(line.command, Command::kUsageError) << c.defaults;
    EXPECT_EQ(line.error.shownWith(Encoding()), c.error) << c.defaults;
  }
  // -a is kept for the run and -p, dropped for the other modes.
  EXPECT_TRUE(parseWith("-a", {"-p", "C"}).options.asText);
  EXPECT_TRUE(parseWith("-a", {"C"}).options.asText);
  EXPECT_FALSE(parseWith("-a", {"-l", "C"}).options.asText);
  // Faulty defaults must not keep the user from the help.
  EXPECT_EQ(parseWith("-k", {"-h"}).command, Command::kHelp);
  // Defaults do not count as arguments: a bare call is still kNoArgument.
  EXPECT_EQ(parseWith("-l", {}).command, Command::kNoArgument);
}

// A single number becomes a range with equal ends, and ranges keep the order given: "4-4,1" is not
// sorted. A number too large for the type is held at 2147483647 rather than refused or wrapped.
// Zero, descending ranges, empty items and blanks are invalid.
TEST(OptionsTest, ImageLists) {
  const struct {
    const char* text;
    bool valid;
    std::vector<std::pair<int64_t, int64_t>> ranges;
  } cases[] = {
      {"2", true, {{2, 2}}},
      {"1,3-5", true, {{1, 1}, {3, 5}}},
      {"4-4,1", true, {{4, 4}, {1, 1}}},
      {"99999999999999999999", true, {{2147483647, 2147483647}}},
      {"0", false, {}},
      {"5-3", false, {}},
      {"1,", false, {}},
      {",1", false, {}},
      {"1-", false, {}},
      {"a", false, {}},
      {"1 2", false, {}},
      {"-3", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<ImageRange> ranges;
    EXPECT_EQ(parseImageList(c.text, &ranges), c.valid) << c.text;
    // What a refused list leaves in ranges is not part of the contract.
    if (!c.valid) continue;
    // Must stop on a mismatch, as the loop below indexes both lists by the size of one.
    ASSERT_EQ(ranges.size(), c.ranges.size()) << c.text;
    for (size_t i = 0; i < ranges.size(); ++i) {
      EXPECT_EQ(ranges[i].first, c.ranges[i].first) << c.text;
      EXPECT_EQ(ranges[i].last, c.ranges[i].second) << c.text;
    }
  }
  // The same refusal through the command line, where the message quotes the value as typed.
  const CommandLine bad = parse({"-i", "0", "disk.d88"});
  EXPECT_EQ(bad.error.shownWith(Encoding()), filled(kBadImageList, "0"));
}

// -x gathers its patterns, its value never an option; -q is a flag; --lang
// takes ja or en, and the command line's -x and --lang replace the
// defaults' ones.
TEST(OptionsTest, ExcludesQuietAndLanguage) {
  // "-xu" excludes the pattern "u" and so must not turn on UTF-8, which is checked below. --lang
  // takes its value after "=" here and as a separate argument further down.
  const CommandLine line = parse({"-xu", "-x", "*.BAS", "-lq", "disk.d88", "--lang=en"});
  ASSERT_EQ(line.command, Command::kRun);
  EXPECT_EQ(line.options.excludes, (std::vector<std::string>{"u", "*.BAS"}));
  EXPECT_FALSE(line.options.utf8);
  EXPECT_TRUE(line.options.quiet);
  EXPECT_EQ(line.options.language, Language::kEnglish);
  EXPECT_EQ(parse({"--lang", "ja", "disk.d88"}).options.language, Language::kJapanese);
  EXPECT_EQ(parse({"disk.d88"}).options.language, Language::kByTerminal);
  EXPECT_EQ(parse({"-x"}).error.shownWith(Encoding()), filled(kMissingValue, "-x"));
  EXPECT_EQ(parse({"--lang", "de", "C"}).error.shownWith(Encoding()),
            filled(kUnknownLanguage, "de"));
  // Several -x gather within the defaults too, and a line that gives none of its own keeps them.
  const CommandLine merged = parseWith("-x *.BIN -x *.DAT -q --lang en", {"-l", "C"});
  EXPECT_EQ(merged.options.excludes, (std::vector<std::string>{"*.BIN", "*.DAT"}));
  EXPECT_TRUE(merged.options.quiet);
  EXPECT_EQ(merged.options.language, Language::kEnglish);
  const CommandLine replaced = parseWith("-x *.BIN --lang en", {"-x", "A", "--lang", "ja", "C"});
  EXPECT_EQ(replaced.options.excludes, (std::vector<std::string>{"A"}));
  EXPECT_EQ(replaced.options.language, Language::kJapanese);
}

}  // namespace
}  // namespace d88unpack
