// Fuzz target for a whole run: the input is a container, placed inside the
// working directory as "input.d88" (so that an entry of that name tries to
// write over it), and the run goes through runContainer as the program's
// does, with options drawn from the input's last two bytes (optionsFrom) and
// given to the program's own parser as its command line, so that every mode
// is fuzzed. Afterwards nothing may have appeared beside the
// working directory, the container must be unchanged, and everything else
// in the working directory must be a regular file no longer than the largest
// size that the images list for its name (inside an "NN" directory under
// -s). The files are removed after each input.
//
// A file that is neither a container nor a plain image is run as an archive
// where the build reads them, and held to the same bounds.
//
// A third byte from the end may reshape the input to the size of a known
// plain image (padded with zeros or cut), so that a file that is no D88
// container is read as a plain sector image, and may give --geometry from
// the two bytes before it.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/d88_source.h"
#include "d88/plain_image.h"
#include "fuzz/fuzz_support.h"
#include "testing/d88_builder.h"
#include "testing/reference_reader.h"
#include "fs/fat/boot_volume.h"
#include "fs/fat/fat_entry.h"
#include "fs/fat/fixed_geometry.h"
#include "tool/archive_run.h"
#include "tool/container_run.h"
#include "tool/encoding.h"
#include "tool/options.h"
#include "tool/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr char kInputName[] = "input.d88";

const fs::path& workDirectory() {
  static const fs::path directory = [] {
    const fs::path work = fs::path(d88fuzz::scratchDirectory()) / "work";
    fs::create_directory(work);
    return work;
  }();
  return directory;
}

// The working directory is current only while an input runs: the engine
// itself may work with paths relative to where it was started.
class InWorkDirectory {
 public:
  InWorkDirectory() : previous_(fs::current_path()) {
    fs::current_path(workDirectory());
  }
  ~InWorkDirectory() { fs::current_path(previous_); }

 private:
  const fs::path previous_;
};

// For every name that some image lists (as `names` shows it), the largest
// size listed for it. The directories are read by the reference reader, with
// the carry-over of a run: an image whose directory cannot be read lists the
// one before again.
std::map<std::string, int64_t> listedSizes(const d88test::Bytes& container,
                                           const d88unpack::Encoding& names) {
  d88test::ReferenceReader reference(container);
  std::map<std::string, int64_t> sizes;
  d88fs::fat::RootDirectory directory{};
  for (int32_t i = 0; i < reference.imageCount(); ++i) {
    reference.selectImage(i);
    reference.setSectorRange(d88fs::fat::kFirstRecord, d88fs::fat::kLastRecord);
    reference.readSectors(d88fs::fat::kSystemTrack, d88fs::fat::kSystemTrack / 2,
                          d88fs::fat::kSystemTrack % 2,
                          d88fs::fat::kRootDirectoryRecord, d88fs::fat::kSizeCode,
                          directory.data(), d88fs::fat::kRootDirectorySize);
    for (int32_t e = 0; e < d88fs::fat::kRootEntries; ++e) {
      const uint8_t* bytes = directory.data() + e * d88fs::fat::kDirectoryEntrySize;
      if (bytes[0] == d88fs::fat::kEndOfDirectory) break;
      if (bytes[0] == d88fs::fat::kDeletedEntry) continue;
      const d88fs::Entry entry = d88fs::fat::decodeDirectoryEntry(bytes);
      int64_t& size = sizes[names.show(entry.name).text];
      size = std::max<int64_t>(size, entry.size);
    }
  }
  return sizes;
}

// The options that the last byte of the input names: bits 0-1 the mode (run,
// -l, -t, -p), 2 -s and 3 -n (with the run), 4 some images, 5 some names,
// 6 -v (not with -p), 7 -u, and -j with both 6 and 7; the byte before it:
// bit 0 -b, 1 -r (not with --raw), 2 --raw in place of the mode, 3-5 -f
// (1 fat, 2 fixed, 3 hubasic, 4 n88; not with -b), 6 --info in place of the
// mode (before --raw), 7 -a (with the run and -p).
d88unpack::Options optionsFrom(const uint8_t* data, size_t size) {
  d88unpack::Options options;
  const uint8_t bits = size > 0 ? data[size - 1] : 0;
  const uint8_t more = size > 1 ? data[size - 2] : 0;
  options.mode = static_cast<d88unpack::Mode>(bits & 3);
  if (options.mode == d88unpack::Mode::kExtract) {
    options.split = (bits & 4) != 0;
    options.noReplace = (bits & 8) != 0;
  }
  if (bits & 16) d88unpack::parseImageList("2,4-70", &options.images);
  if (bits & 32) options.names = {"*.TXT", "?*", "A*"};
  options.verbose = (bits & 64) != 0 && options.mode != d88unpack::Mode::kPipe;
  options.utf8 = (bits & 128) != 0;
  options.json = options.verbose && options.utf8;
  options.bootSector = (more & 1) != 0;
  options.recursive = (more & 2) != 0;
  options.asText = (more & 128) != 0 &&
                   (options.mode == d88unpack::Mode::kExtract || options.mode == d88unpack::Mode::kPipe);
  static const char* const kFileSystems[8] = {"", "fat", "fixed", "hubasic", "n88", "", "", ""};
  if (!options.bootSector) options.fileSystem = kFileSystems[(more >> 3) & 7];
  if (more & (64 | 4)) options.asText = false;
  if (more & 64) {
    options.mode = d88unpack::Mode::kInfo;
    options.split = false;
    options.noReplace = false;
    options.recursive = false;
    options.names.clear();
  } else if (more & 4) {
    options.mode = d88unpack::Mode::kRaw;
    options.split = false;
    options.recursive = false;
    options.json = false;
    options.names.clear();
  }
  return options;
}

// The options that optionsFrom() names, as a command line given to the
// program's own parser, so that every input goes through it as the
// program's arguments do; none where the parser refuses the line (a usage
// error: the program would run nothing).
std::optional<d88unpack::Options> parsedOptionsFrom(const uint8_t* data, size_t size) {
  const d88unpack::Options wanted = optionsFrom(data, size);
  std::vector<std::string> arguments = {"d88unpack"};
  switch (wanted.mode) {
    case d88unpack::Mode::kExtract:
      break;
    case d88unpack::Mode::kList:
      arguments.push_back("-l");
      break;
    case d88unpack::Mode::kTest:
      arguments.push_back("-t");
      break;
    case d88unpack::Mode::kPipe:
      arguments.push_back("-p");
      break;
    case d88unpack::Mode::kRaw:
      arguments.push_back("--raw");
      break;
    case d88unpack::Mode::kInfo:
      arguments.push_back("--info");
      break;
  }
  const std::pair<bool, const char*> flags[] = {
      {wanted.split, "-s"},      {wanted.noReplace, "-n"},  {wanted.verbose, "-v"},
      {wanted.utf8, "-u"},       {wanted.json, "-j"},       {wanted.bootSector, "-b"},
      {wanted.recursive, "-r"},  {wanted.asText, "-a"},
  };
  for (const auto& flag : flags) {
    if (flag.first) arguments.push_back(flag.second);
  }
  if (!wanted.images.empty()) arguments.insert(arguments.end(), {"-i", "2,4-70"});
  if (!wanted.fileSystem.empty()) arguments.insert(arguments.end(), {"-f", wanted.fileSystem});
  arguments.push_back("--");
  arguments.push_back(kInputName);
  arguments.insert(arguments.end(), wanted.names.begin(), wanted.names.end());
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const d88unpack::CommandLine line =
      d88unpack::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (line.command != d88unpack::Command::kRun) return std::nullopt;
  return line.options;
}

// The sizes of the known plain images, which the input may be padded or cut
// to.
constexpr size_t kPlainSizes[] = {163840, 184320, 327680, 368640, 409600, 655360,
                                  737280, 1025024, 1228800, 1261568, 1474560};

// The input as the run reads it, and its --geometry, as the third byte from
// the end names them: bit 0 pads or cuts the input to kPlainSizes[bits 1-4]
// (modulo their count), bit 5 gives --geometry of cylinders 1 + byte 4 from
// the end modulo 82, heads 1 + bit 0 of byte 5, sectors 1 + bits 1-5 of it,
// and 128 << (bits 6-7 of it, plus 4 with bit 6 of the third byte) bytes,
// the cylinders cut to the largest plain image.
d88test::Bytes shapedInput(const uint8_t* data, size_t size, d88unpack::Options* options) {
  d88test::Bytes input(data, data + size);
  const uint8_t shape = size > 2 ? data[size - 3] : 0;
  if (shape & 1) {
    input.resize(kPlainSizes[((shape >> 1) & 15) % (sizeof kPlainSizes / sizeof kPlainSizes[0])],
                 0);
  }
  if (shape & 32) {
    const uint8_t a = size > 3 ? data[size - 4] : 0;
    const uint8_t b = size > 4 ? data[size - 5] : 0;
    d88::PlainGeometry geometry;
    geometry.cylinders = 1 + a % 82;
    geometry.heads = 1 + (b & 1);
    geometry.sectors = 1 + ((b >> 1) & 31);
    geometry.sizeCode = ((b >> 6) & 3) + ((shape & 64) ? 4 : 0);
    // No more cylinders than --geometry takes (d88::parsePlainGeometry), so
    // that --raw writes no more than the checks allow.
    const int64_t cylinder = int64_t{geometry.heads} * geometry.sectors * geometry.sectorSize();
    geometry.cylinders = static_cast<int32_t>(
        std::max<int64_t>(1, std::min<int64_t>(geometry.cylinders,
                                               d88::kMostPlainImageBytes / cylinder)));
    options->geometry = geometry;
  }
  return input;
}

// The plain image `input` as a D88 container of the same records, for the
// reference reader: the geometry the run reads it in (--geometry, or the
// first its size fits, which -f fixed's equal bids keep), every record of
// the tracks the file reaches. A record the file holds in part is padded
// with zeros, where the run reads its bytes alone; the fixed geometry's
// directory read from it then ends (an entry of 0) where the run's does.
d88test::Bytes asD88(const d88test::Bytes& input, const d88unpack::Options& options) {
  const std::vector<d88::PlainGeometry> sizes = d88::plainGeometriesOfSize(
      static_cast<int64_t>(input.size()));
  const d88::PlainGeometry g = options.geometry ? *options.geometry : sizes.at(0);
  const d88test::Bytes held(input.begin(),
                            input.begin() + static_cast<long>(std::min<int64_t>(
                                                g.bytes(), static_cast<int64_t>(input.size()))));
  return d88test::buildImage(d88test::imageFromRaw(held, g.heads, g.sectors, g.sizeCode));
}

bool isSplitDirectoryName(const std::string& name) {
  return name.size() == 2 && name[0] >= '0' && name[0] <= '9' && name[1] >= '0' &&
         name[1] <= '9';
}

// Under -b, -r and --raw: every file below `directory` is a regular file of
// no more than a volume's bytes, in real directories.
void checkAnyFiles(const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename() == kInputName && directory == workDirectory()) continue;
    if (entry.is_symlink()) d88fuzz::fail("made a link");
    if (entry.is_directory()) {
      checkAnyFiles(entry.path());
    } else if (!entry.is_regular_file()) {
      d88fuzz::fail("made something that is not a file");
    } else if (static_cast<int64_t>(entry.file_size()) > d88fs::fat::kMostVolumeBytes) {
      d88fuzz::fail("a file longer than any volume");
    }
  }
}

// Every file below `directory` is one that some image lists, no longer than
// its largest listed size; under -s, directories "NN" hold the files.
void checkFiles(const fs::path& directory, const std::map<std::string, int64_t>& sizes,
                bool split) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name == kInputName && directory == workDirectory()) continue;
    if (split && directory == workDirectory() && entry.is_directory() &&
        !entry.is_symlink() && isSplitDirectoryName(name)) {
      checkFiles(entry.path(), sizes, false);
      continue;
    }
    if (entry.is_symlink() || !entry.is_regular_file()) {
      d88fuzz::fail("made something that is not a file: " + name);
    }
    const auto listed = sizes.find(name);
    if (listed == sizes.end()) d88fuzz::fail("made a file no image lists: " + name);
    if (static_cast<int64_t>(entry.file_size()) > listed->second) {
      d88fuzz::fail("file longer than its size: " + name);
    }
  }
}

void checkDirectories(const d88test::Bytes& container, bool plain,
                      const d88unpack::Options& options) {
  for (const auto& entry : fs::directory_iterator(fs::path(d88fuzz::scratchDirectory()))) {
    const std::string name = entry.path().filename().string();
    if (name != "work") d88fuzz::fail("wrote outside: " + name);
  }
  if (d88test::readFile((workDirectory() / kInputName).string()) != container) {
    d88fuzz::fail("the container was written over");
  }
  if (options.mode != d88unpack::Mode::kExtract && options.mode != d88unpack::Mode::kRaw) {
    // Only the run and --raw create anything.
    for (const auto& entry : fs::directory_iterator(workDirectory())) {
      if (entry.path().filename() != kInputName) d88fuzz::fail("created in a mode that does not");
    }
  }
  // The reference reader knows the root directory of the fixed geometry,
  // which -f fixed reads every image with; other volumes and modes are held
  // to the bounds alone.
  if (options.fileSystem != "fixed" || options.recursive ||
      options.mode == d88unpack::Mode::kRaw) {
    checkAnyFiles(workDirectory());
    return;
  }
  d88unpack::Cp932Converter converter;
  if (options.utf8 && !converter.open()) d88fuzz::fail("no converter for -u");
  const d88unpack::Encoding names = options.utf8 ? d88unpack::Encoding(&converter)
                                                 : d88unpack::Encoding();
  // A plain image's records, laid out as a D88 container, are read by the
  // reference reader as the run reads the plain image.
  checkFiles(workDirectory(), listedSizes(plain ? asD88(container, options) : container, names),
             options.split);
}

// After an archive's run: nothing beside the working directory, the input
// unchanged, and everything made within the bounds of any volume.
void checkArchiveRun(const d88test::Bytes& archive) {
  for (const auto& entry : fs::directory_iterator(fs::path(d88fuzz::scratchDirectory()))) {
    const std::string name = entry.path().filename().string();
    if (name != "work") d88fuzz::fail("wrote outside: " + name);
  }
  if (d88test::readFile((workDirectory() / kInputName).string()) != archive) {
    d88fuzz::fail("the archive was written over");
  }
  checkAnyFiles(workDirectory());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  const InWorkDirectory inWork;
  std::optional<d88unpack::Options> parsed = parsedOptionsFrom(data, size);
  if (!parsed) return 0;
  d88unpack::Options options = std::move(*parsed);
  const d88test::Bytes input = shapedInput(data, size, &options);
  d88fuzz::writeInputTo(kInputName, input.data(), input.size());

  d88unpack::FileIdentity identity;
  d88::D88Reader reader;
  // Seen in place as the program sees it, or through copies: half the
  // inputs each.
  reader.allowInPlace(size % 2 == 0);
  if (!reader.openStream(d88unpack::openContainer(kInputName, &identity))) {
    d88fuzz::fail("open failed on a plain file");
  }
  const bool container = d88::isD88Container(reader);
  // Refused: --geometry with a D88 container, and a file that is none of a
  // size of no plain image without --geometry.
  const bool refused =
      container ? options.geometry.has_value()
                : !options.geometry &&
                      d88::plainGeometriesOfSize(static_cast<int64_t>(input.size())).empty();
  // A file that is neither may be an archive: its disks are run as the
  // program runs them, held to the bounds alone (a member's directory may
  // meet the input's name, a failure of that disk, so no status is
  // asserted).
  if (refused && !container) {
    options.container = kInputName;
    std::set<std::string> taken;
    int archiveStatus = 0;
    if (d88unpack::runArchive(options, identity, &taken, sink, sink, &archiveStatus)) {
      reader.open(nullptr);
      checkArchiveRun(input);
      for (const auto& entry : fs::directory_iterator(workDirectory())) {
        fs::remove_all(entry.path());
      }
      return 0;
    }
  }
  // The run's file systems are made anew for every input, so that a finding
  // does not depend on the inputs run before it.
  const int status = d88unpack::runContainer(reader, options, identity, sink, sink);
  // Status 1 is a refused file, or a write failure, which a scratch
  // directory never gives.
  if ((status == 1) != refused) d88fuzz::fail("status 1 for a file read, or not for a refused one");
  if (refused) {
    for (const auto& entry : fs::directory_iterator(workDirectory())) {
      if (entry.path().filename() != kInputName) d88fuzz::fail("created for a refused file");
    }
  }
  reader.open(nullptr);
  checkDirectories(input, !container, options);
  for (const auto& entry : fs::directory_iterator(workDirectory())) {
    fs::remove_all(entry.path());
  }
  return 0;
}
