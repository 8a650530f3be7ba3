// Fuzz target for a whole run: the input is a container, placed inside the
// working directory as "input.d88", and the run goes through runContainer
// as the program's does, with options drawn from the input's last two bytes
// (optionsFrom) and given to the program's own parser as its command line,
// so that every mode is fuzzed. What the run writes goes into a tree in
// memory (MemoryOutputTree) that holds the container at its name too (so
// that an entry of that name tries to write over it): no file is written,
// and an input costs no more than its reading. Afterwards no name may have
// led out of its directory, the container must still be the file at its
// name, nothing may be on disk beside it, and every file made must be no
// longer than the largest size that the images list for its name (inside an
// "NN" directory under -s) and, where the images' own records give its
// bytes, those bytes.
//
// A file that is neither a container nor a plain image is run as an archive
// where the build reads them, and held to the same bounds.
//
// A third byte from the end may reshape the input to the size of a known
// plain image (padded with zeros or cut), so that a file that is no D88
// container is read as a plain sector image, and may give --geometry from
// the two bytes before it.
#include <algorithm>
#include <array>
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
#include "testing/memory_output_tree.h"
#include "testing/reference_reader.h"
#include "fs/fat/boot_volume.h"
#include "fs/fat/fat_entry.h"
#include "fs/fat/fixed_geometry.h"
#include "fs/fat/volume_loader.h"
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

// What an image lists for a name: its size and, where the image's own
// records determine them, its bytes.
struct Listed {
  int64_t size = 0;
  std::optional<d88test::Bytes> bytes;
};

// The bytes of the file of `size` bytes from cluster `first`, where every
// cluster of its chain is in range, met once, and was loaded from this
// image (`trackBytes`: what each track's read delivered), and the chain ends
// with its last cluster; none otherwise.
std::optional<d88test::Bytes> chainBytes(const d88fs::fat::FatTable& table,
                                         const std::vector<uint8_t>& area,
                                         const std::vector<int32_t>& trackBytes,
                                         int32_t first, int64_t size) {
  using namespace d88fs::fat;
  if (size < 0) return std::nullopt;
  const int64_t clusters = (size + kSectorSize - 1) / kSectorSize;
  std::set<int32_t> seen;
  d88test::Bytes bytes;
  int32_t cluster = first;
  for (int64_t k = 0; k < clusters; ++k) {
    if (cluster < kFirstCluster || cluster > kLastCluster || !seen.insert(cluster).second) {
      return std::nullopt;
    }
    const int32_t sector = cluster - kFirstCluster;
    const int32_t track = sector / (kLastRecord - kFirstRecord + 1);
    const int32_t inTrack = sector % (kLastRecord - kFirstRecord + 1);
    if (track == 0 || inTrack >= trackBytes[static_cast<size_t>(track)] / kSectorSize) {
      return std::nullopt;
    }
    const auto at = area.begin() + int64_t{sector} * kSectorSize;
    bytes.insert(bytes.end(), at, at + kSectorSize);
    const int32_t next = table[static_cast<size_t>(cluster)];
    if (k + 1 == clusters && next != kEndOfChain) return std::nullopt;
    cluster = next;
  }
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

// For every name that some image lists (as `names` shows it), what each
// image lists for it, as the fixed geometry reads the images. The images
// are read by the reference reader with the carry-over of a run: what an
// image lacks keeps the image before's bytes. Bytes are known only for a
// file whose FAT, directory and every cluster this image holds whole, so
// that the images the run passes over do not matter.
std::map<std::string, std::vector<Listed>> listedFiles(const d88test::Bytes& container,
                                                       const d88unpack::Encoding& names) {
  using namespace d88fs::fat;
  d88test::ReferenceReader reference(container);
  std::map<std::string, std::vector<Listed>> files;
  RootDirectory directory{};
  std::array<uint8_t, kFatSectorSize> fat{};
  std::vector<uint8_t> area(static_cast<size_t>(kDiskAreaSize), 0);
  for (int32_t i = 0; i < reference.imageCount(); ++i) {
    reference.selectImage(i);
    reference.setSectorRange(kFirstRecord, kLastRecord);
    const int32_t directoryBytes =
        reference.readSectors(kSystemTrack, kSystemTrack / 2, kSystemTrack % 2,
                              kRootDirectoryRecord, kSizeCode, directory.data(),
                              kRootDirectorySize);
    const int32_t fatBytes =
        reference.readSectors(kSystemTrack, kSystemTrack / 2, kSystemTrack % 2, kFatRecord,
                              kSizeCode, fat.data(), kFatSectorSize);
    std::vector<int32_t> trackBytes(static_cast<size_t>(kTracks), 0);
    for (int32_t t = 1; t < kTracks; ++t) {
      trackBytes[static_cast<size_t>(t)] =
          reference.readSectors(t, t / 2, t % 2, kFirstRecord, kSizeCode,
                                area.data() + int64_t{t} * kTrackSize, kTrackSize);
    }
    FatTable table{};
    unpackFat(fat, table);
    const bool whole = directoryBytes == kRootDirectorySize && fatBytes == kFatSectorSize;
    for (int32_t e = 0; e < kRootEntries; ++e) {
      const uint8_t* bytes = directory.data() + e * kDirectoryEntrySize;
      if (bytes[0] == kEndOfDirectory) break;
      if (bytes[0] == kDeletedEntry) continue;
      const d88fs::Entry entry = decodeDirectoryEntry(bytes);
      Listed listed;
      listed.size = entry.size;
      if (whole) {
        listed.bytes = chainBytes(table, area, trackBytes, bytes[26] | bytes[27] << 8,
                                  entry.size);
      }
      files[names.show(entry.name).text].push_back(std::move(listed));
    }
  }
  return files;
}

// The options that the last byte of the input names: bits 0-1 the mode (run,
// -l, -t, -p), 2 -s and 3 -n (with the run), 4 some images, 5 some names,
// 6 -v (not with -p), 7 -u, and -j with both 6 and 7; the byte before it:
// bit 0 -b, 1 -r (not with --raw), 2 --raw in place of the mode, 3-5 -f
// (1 fat, 2 fixed, 3 hubasic, 4 n88; not with -b), 6 --info in place of the
// mode, 7 -a (with the run and -p). Bits 2 and 6 together leave the mode
// of the last byte, so that half the inputs walk the files (the two others
// a quarter each).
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
  const uint8_t inPlace = more & (64 | 4);
  if (inPlace == 64 || inPlace == 4) options.asText = false;
  if (inPlace == 64) {
    options.mode = d88unpack::Mode::kInfo;
    options.split = false;
    options.noReplace = false;
    options.recursive = false;
    options.names.clear();
  } else if (inPlace == 4) {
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
// The bytes go into *input, whose memory is kept from one input to the next.
void shapeInput(const uint8_t* data, size_t size, d88unpack::Options* options,
                d88test::Bytes* input) {
  input->assign(data, data + size);
  const uint8_t shape = size > 2 ? data[size - 3] : 0;
  if (shape & 1) {
    input->resize(kPlainSizes[((shape >> 1) & 15) % (sizeof kPlainSizes / sizeof kPlainSizes[0])],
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

// Under -b, -r and --raw: every file made is no longer than any volume.
void checkAnyFiles(const d88test::MemoryOutputTree& outputs) {
  for (const auto& file : outputs.placed()) {
    if (static_cast<int64_t>(file.second.size()) > d88fs::fat::kMostVolumeBytes) {
      d88fuzz::fail("a file longer than any volume: " + file.first);
    }
  }
}

// Every file made is one that some image lists, in the top directory or,
// under -s, in a directory "NN" there; no longer than the largest size
// listed for it, and of the bytes of one image's listing where any image
// that lists it knows its bytes.
void checkFiles(const d88test::MemoryOutputTree& outputs,
                const std::map<std::string, std::vector<Listed>>& files, bool split) {
  for (const auto& node : outputs.nodes()) {
    if (!node.second.directory) continue;
    if (!split || !isSplitDirectoryName(node.first)) {
      d88fuzz::fail("made a directory: " + node.first);
    }
  }
  for (const auto& file : outputs.placed()) {
    const size_t slash = file.first.find('/');
    const std::string name = slash == std::string::npos ? file.first
                                                        : file.first.substr(slash + 1);
    const auto listed = files.find(name);
    if (listed == files.end()) d88fuzz::fail("made a file no image lists: " + file.first);
    const int64_t size = static_cast<int64_t>(file.second.size());
    bool fits = false;
    bool known = true;
    bool matches = false;
    for (const Listed& one : listed->second) {
      // A size that is negative as stored is none: nothing is written.
      fits = fits || size <= std::max<int64_t>(one.size, 0);
      known = known && one.bytes.has_value();
      matches = matches || (one.bytes && *one.bytes == file.second);
    }
    if (!fits) d88fuzz::fail("file longer than its size: " + file.first);
    if (known && !matches) d88fuzz::fail("file not of the bytes its image lists: " + file.first);
  }
}

// Whether the container is still the file at its name: the tree changes a
// file only by putting another in its place, or a directory.
bool containerKept(const d88test::MemoryOutputTree& outputs) {
  const auto input = outputs.nodes().find(kInputName);
  if (input == outputs.nodes().end() || input->second.directory ||
      !input->second.identity.known) {
    return false;
  }
  for (const auto& file : outputs.placed()) {
    if (file.first == kInputName) return false;
  }
  return true;
}

// After a run: nothing named outside its directory, the container in place
// and unchanged, nothing made in a mode that makes nothing, and the files
// within their bounds.
void checkOutputs(const d88test::MemoryOutputTree& outputs, const d88test::Bytes& container,
                  bool plain, const d88unpack::Options& options) {
  if (outputs.escapes() > 0) d88fuzz::fail("named something outside its directory");
  if (!containerKept(outputs)) d88fuzz::fail("the container was written over");
  if (options.mode != d88unpack::Mode::kExtract && options.mode != d88unpack::Mode::kRaw &&
      outputs.nodes().size() > 1) {
    // Only the run and --raw create anything.
    d88fuzz::fail("created in a mode that does not");
  }
  // The reference reader knows the root directory of the fixed geometry,
  // which -f fixed reads every image with; other volumes and modes are held
  // to the bounds alone.
  if (options.fileSystem != "fixed" || options.recursive ||
      options.mode == d88unpack::Mode::kRaw) {
    checkAnyFiles(outputs);
    return;
  }
  d88unpack::Cp932Converter converter;
  if (options.utf8 && !converter.open()) d88fuzz::fail("no converter for -u");
  const d88unpack::Encoding names = options.utf8 ? d88unpack::Encoding(&converter)
                                                 : d88unpack::Encoding();
  // A plain image's records, laid out as a D88 container, are read by the
  // reference reader as the run reads the plain image.
  std::map<std::string, std::vector<Listed>> files =
      listedFiles(plain ? asD88(container, options) : container, names);
  // -a writes text converted: its bytes are held to no listing.
  if (options.asText) {
    for (auto& name : files) {
      for (Listed& one : name.second) one.bytes.reset();
    }
  }
  checkFiles(outputs, files, options.split);
}

// Nothing beside the input in the working directory on disk: every output
// went into the tree.
void checkWorkDirectory() {
  for (const auto& entry : fs::directory_iterator(workDirectory())) {
    if (entry.path().filename() != kInputName) {
      d88fuzz::fail("wrote on disk: " + entry.path().filename().string());
    }
  }
  for (const auto& entry : fs::directory_iterator(fs::path(d88fuzz::scratchDirectory()))) {
    const std::string name = entry.path().filename().string();
    if (name != "work") d88fuzz::fail("wrote outside: " + name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  const InWorkDirectory inWork;
  std::optional<d88unpack::Options> parsed = parsedOptionsFrom(data, size);
  if (!parsed) return 0;
  d88unpack::Options options = std::move(*parsed);
  // The input's bytes, the reader and the tree the run writes into are
  // kept from one input to the next for their memory alone: each is filled
  // anew (the reader opens the file afresh, the tree is emptied), so that a
  // finding does not depend on the inputs run before it. Under the
  // sanitizers every large block fetched anew costs a page fault for each
  // page it touches.
  static d88test::Bytes input;
  shapeInput(data, size, &options, &input);
  d88fuzz::writeInputTo(kInputName, input.data(), input.size());

  d88unpack::FileIdentity identity;
  static d88::D88Reader reader;
  // Seen in place as the program sees it, or through copies: half the
  // inputs each.
  reader.allowInPlace(size % 2 == 0);
  if (!reader.openStream(d88unpack::openContainer(kInputName, &identity))) {
    d88fuzz::fail("open failed on a plain file");
  }
  // What the run writes goes into memory, beside the container at its name
  // (its identity: its bytes are on disk).
  static d88test::MemoryOutputTree outputs;
  // Emptied when the input is done, so that what a run fetches it also
  // lets go (the engine runs an input once more wherever it does not, to
  // look for a leak).
  struct Emptied {
    ~Emptied() { outputs.clear(); }
  } emptied;
  outputs.put(kInputName, {}, identity);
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
    if (d88unpack::runArchive(options, identity, outputs, &taken, sink, sink, &archiveStatus)) {
      reader.open(nullptr);
      if (outputs.escapes() > 0) d88fuzz::fail("named something outside its directory");
      if (!containerKept(outputs)) d88fuzz::fail("the archive was written over");
      checkAnyFiles(outputs);
      checkWorkDirectory();
      return 0;
    }
  }
  // The run's file systems are made anew for every input, so that a finding
  // does not depend on the inputs run before it.
  const int status = d88unpack::runContainer(reader, options, identity, outputs, sink, sink);
  // Status 1 is a refused file, or a write failure, which the tree in
  // memory never gives.
  if ((status == 1) != refused) d88fuzz::fail("status 1 for a file read, or not for a refused one");
  reader.open(nullptr);
  if (refused) {
    // Nothing made, nothing named, nothing placed over the file.
    if (outputs.nodes().size() > 1 || outputs.escapes() > 0 || !outputs.placed().empty()) {
      d88fuzz::fail("created for a refused file");
    }
  } else {
    checkOutputs(outputs, input, !container, options);
  }
  checkWorkDirectory();
  return 0;
}
