// Fuzz target for a whole run: the input is a container; every image is
// loaded, listed and extracted in a working directory of its own. After each
// image, nothing may have appeared beside the working directory and no file
// may be longer than the size its entry lists; the files are removed after
// each input.
#include <filesystem>
#include <map>
#include <memory>

#include "d88/d88_reader.h"
#include "fuzz/fuzz_support.h"
#include "tool/directory_entry.h"
#include "tool/volume.h"

namespace fs = std::filesystem;

namespace {

// The scratch directory holds the input file and the working directory.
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

// The size the image's directory lists last for every name it would write.
std::map<std::string, int64_t> listedSizes(const d88unpack::VolumeBuffers& volume) {
  std::map<std::string, int64_t> sizes;
  for (int32_t i = 0; i < d88unpack::kRootEntries; ++i) {
    const uint8_t* bytes = volume.rootDirectory.data() + i * 32;
    if (bytes[0] == d88unpack::kEndOfDirectory) break;
    if (bytes[0] == d88unpack::kDeletedEntry) continue;
    const d88unpack::DirectoryEntry entry = d88unpack::decodeDirectoryEntry(bytes);
    sizes[entry.name] = std::max<int64_t>(entry.size, 0);
  }
  return sizes;
}

void checkWorkDirectory(const d88unpack::VolumeBuffers& volume) {
  for (const auto& entry : fs::directory_iterator(fs::path(d88fuzz::scratchDirectory()))) {
    const std::string name = entry.path().filename().string();
    if (name != "work" && name != "input.d88") d88fuzz::fail("wrote outside: " + name);
  }
  const std::map<std::string, int64_t> sizes = listedSizes(volume);
  for (const auto& entry : fs::directory_iterator(workDirectory())) {
    if (!entry.is_regular_file()) d88fuzz::fail("made something that is not a file");
    const auto listed = sizes.find(entry.path().filename().string());
    if (listed != sizes.end() &&
        static_cast<int64_t>(entry.file_size()) > listed->second) {
      d88fuzz::fail("file longer than its size: " + listed->first);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = d88fuzz::writeInput(data, size);
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  const InWorkDirectory inWork;

  d88::D88Reader reader;
  if (!reader.open(path.c_str())) d88fuzz::fail("open failed on a plain file");
  // Fresh buffers for every input, so that a finding does not depend on the
  // inputs run before it; within the input they are shared as in a run.
  const auto volume = std::make_unique<d88unpack::VolumeBuffers>();
  for (int32_t i = 0; i < reader.imageCount(); ++i) {
    reader.selectImage(i);
    reader.setSectorRange(d88unpack::kFirstRecord, d88unpack::kLastRecord);
    d88unpack::loadVolume(reader, *volume);
    if (!d88unpack::listAndExtract(*volume, sink, sink)) {
      d88fuzz::fail("write failure in a scratch directory");
    }
    checkWorkDirectory(*volume);
  }
  for (const auto& entry : fs::directory_iterator(workDirectory())) {
    fs::remove_all(entry.path());
  }
  return 0;
}
