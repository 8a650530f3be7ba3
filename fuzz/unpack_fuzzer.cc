// Fuzz target for a whole run: the input is a container, placed inside the
// working directory as "input.d88" (so that an entry of that name tries to
// write over it), and the run goes through runContainer as the program's
// does. Afterwards nothing may have appeared beside the working directory,
// the container must be unchanged, and everything else in the working
// directory must be a regular file no longer than the largest size that
// the images list for its name. The files are removed after each input.
#include <filesystem>
#include <map>
#include <memory>

#include "d88/d88_reader.h"
#include "fuzz/fuzz_support.h"
#include "testing/d88_builder.h"
#include "testing/reference_reader.h"
#include "tool/container_run.h"
#include "tool/directory_entry.h"
#include "tool/platform.h"
#include "tool/volume.h"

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

// For every name that some image lists, the largest size listed for it. The
// directories are read by the reference reader, with the carry-over of a
// run: an image whose directory cannot be read lists the one before again.
std::map<std::string, int64_t> listedSizes(const d88test::Bytes& container) {
  d88test::ReferenceReader reference(container);
  std::map<std::string, int64_t> sizes;
  d88unpack::RootDirectory directory{};
  for (int32_t i = 0; i < reference.imageCount(); ++i) {
    reference.selectImage(i);
    reference.setSectorRange(d88unpack::kFirstRecord, d88unpack::kLastRecord);
    reference.readSectors(d88unpack::kSystemTrack, d88unpack::kSystemTrack / 2,
                          d88unpack::kSystemTrack % 2,
                          d88unpack::kRootDirectoryRecord, d88unpack::kSizeCode,
                          directory.data(), d88unpack::kRootDirectorySize);
    for (int32_t e = 0; e < d88unpack::kRootEntries; ++e) {
      const uint8_t* bytes = directory.data() + e * d88unpack::kDirectoryEntrySize;
      if (bytes[0] == d88unpack::kEndOfDirectory) break;
      if (bytes[0] == d88unpack::kDeletedEntry) continue;
      const d88unpack::DirectoryEntry entry = d88unpack::decodeDirectoryEntry(bytes);
      int64_t& size = sizes[entry.name];
      size = std::max<int64_t>(size, entry.size);
    }
  }
  return sizes;
}

void checkDirectories(const d88test::Bytes& container) {
  for (const auto& entry : fs::directory_iterator(fs::path(d88fuzz::scratchDirectory()))) {
    const std::string name = entry.path().filename().string();
    if (name != "work") d88fuzz::fail("wrote outside: " + name);
  }
  if (d88test::readFile((workDirectory() / kInputName).string()) != container) {
    d88fuzz::fail("the container was written over");
  }
  const std::map<std::string, int64_t> sizes = listedSizes(container);
  for (const auto& entry : fs::directory_iterator(workDirectory())) {
    const std::string name = entry.path().filename().string();
    if (name == kInputName) continue;
    if (!entry.is_regular_file()) d88fuzz::fail("made something that is not a file");
    const auto listed = sizes.find(name);
    if (listed == sizes.end()) d88fuzz::fail("made a file no image lists: " + name);
    if (static_cast<int64_t>(entry.file_size()) > listed->second) {
      d88fuzz::fail("file longer than its size: " + name);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  const InWorkDirectory inWork;
  d88fuzz::writeInputTo(kInputName, data, size);

  d88unpack::FileIdentity identity;
  d88::D88Reader reader;
  if (!reader.openStream(d88unpack::openContainer(kInputName, &identity))) {
    d88fuzz::fail("open failed on a plain file");
  }
  // Fresh buffers for every input, so that a finding does not depend on the
  // inputs run before it; within the input they are shared as in a run.
  const d88unpack::VolumeBuffersPtr volume = d88unpack::newVolumeBuffers();
  if (!d88unpack::runContainer(reader, *volume, identity, sink, sink)) {
    d88fuzz::fail("write failure in a scratch directory");
  }
  reader.open(nullptr);
  checkDirectories(d88test::Bytes(data, data + size));
  for (const auto& entry : fs::directory_iterator(workDirectory())) {
    fs::remove_all(entry.path());
  }
  return 0;
}
