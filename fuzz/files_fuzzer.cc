// Fuzz target for the file-system writers: the input is a container. Each
// image the reader finds is held in memory and, where a writer takes its
// file system, given files to write (their sizes and bytes drawn from the
// input), a boot program, on FAT a subdirectory with a file in it, and
// the deletion of the last file written (its subdirectory, not empty,
// refused first); none of it may read or write out of
// bounds. The image is then written as a container and
// read back through the file system: every file written and not deleted
// since is there under its name, with its bytes (N88-BASIC's in whole
// records, the rest of the last one zeros), and the deleted one is gone.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/d88_source.h"
#include "d88/d88_writer.h"
#include "d88fs/file_system_writer.h"
#include "d88fs/file_systems.h"
#include "d88fs/held_image.h"
#include "fuzz/fuzz_support.h"

namespace {

// The held image as a container of one image; empty when the writer
// refuses it (tracks that hold more than an image can).
std::vector<uint8_t> containerOf(const d88fs::HeldImage& image) {
  d88::TrackSizes sizes{};
  for (size_t slot = 0; slot < sizes.size(); ++slot) {
    for (const d88fs::HeldRecord& record : image.tracks[slot]) {
      ++sizes[slot].records;
      sizes[slot].dataBytes += static_cast<int64_t>(record.data.size());
    }
    sizes[slot].empty = image.present[slot] && image.tracks[slot].empty();
  }
  d88fuzz::BytesSink sink;
  d88::D88Writer writer(sink);
  if (!writer.beginImage(d88::ImageFields{}, sizes)) return {};
  for (const auto& track : image.tracks) {
    for (const d88fs::HeldRecord& record : track) {
      d88::RecordHeader header = record.header;
      header.dataSize = static_cast<uint16_t>(record.data.size());
      if (!writer.writeRecord(header, record.data.data())) d88fuzz::fail("a record refused");
    }
  }
  if (!writer.endImage()) d88fuzz::fail("an image not whole");
  return sink.bytes_;
}

struct Written {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Checks that the image of `container` read as `system` holds `files` and
// not `deleted`.
void checkReadBack(const std::vector<uint8_t>& container, const std::string& system,
                   const std::vector<Written>& files, const std::string& deleted) {
  const std::string path = d88fuzz::scratchDirectory() + "/written.d88";
  d88fuzz::writeInputTo(path, container.data(), container.size());
  d88::D88Reader reader;
  if (!reader.open(path.c_str())) d88fuzz::fail("the written container does not open");
  d88::D88Source source(reader);
  if (!source.selectImage(0)) d88fuzz::fail("the written image cannot be selected");
  d88fs::FileSystems systems;
  d88fs::ReadingPolicy policy;
  policy.kind = d88fs::ReadingPolicy::Kind::kForced;
  policy.fileSystem = system;
  const d88fs::Reading reading = systems.read(source, policy);
  if (reading.result != d88fs::Reading::Result::kRead) {
    d88fuzz::fail("the written image no longer reads as " + system);
  }
  std::vector<d88fs::Entry> entries;
  reading.volume->entries(nullptr, &entries);
  // A file "SUB/NAME" is looked for in the root's directory SUB.
  std::vector<d88fs::Entry> sub;
  for (const d88fs::Entry& e : entries) {
    if (e.kind == d88fs::EntryKind::kDirectory && e.name == "SUB") {
      reading.volume->entries(&e, &sub);
    }
  }
  for (const Written& written : files) {
    const bool inSub = written.name.compare(0, 4, "SUB/") == 0;
    const std::vector<d88fs::Entry>& where = inSub ? sub : entries;
    Written file = written;
    if (inSub) file.name.erase(0, 4);
    const auto found = std::find_if(where.begin(), where.end(), [&](const d88fs::Entry& e) {
      return e.name == file.name && !e.bootProgram;
    });
    if (found == where.end()) d88fuzz::fail("a file written is not listed: " + file.name);
    d88fs::FileBytes bytes;
    reading.volume->fileBytes(*found, &bytes);
    std::vector<uint8_t> expected = file.bytes;
    if (system == "n88") {
      expected.resize(std::max<size_t>(256, (expected.size() + 255) / 256 * 256), 0);
    }
    if (bytes.broken || bytes.joined() != expected) {
      d88fuzz::fail("a file written reads back otherwise: " + file.name);
    }
  }
  const bool deletedInSub = deleted.compare(0, 4, "SUB/") == 0;
  for (const d88fs::Entry& e : deletedInSub ? sub : entries) {
    if (!deleted.empty() && e.name == deleted.substr(deletedInSub ? 4 : 0) && !e.bootProgram) {
      d88fuzz::fail("a file deleted is still listed: " + deleted);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = d88fuzz::writeInput(data, size);
  d88::D88Reader reader;
  if (!reader.open(path.c_str())) d88fuzz::fail("open failed on a plain file");
  d88::D88Source source(reader);
  d88fs::FileSystems systems;
  // The last bytes of the input choose what is written.
  const auto draw = [&](size_t k) { return size > k ? data[size - 1 - k] : uint8_t{0}; };
  for (int32_t i = 0; i < source.imageCount() && i < 4; ++i) {
    if (!source.selectImage(i)) continue;
    const d88fs::Reading reading = systems.read(source, d88fs::ReadingPolicy{});
    if (reading.result != d88fs::Reading::Result::kRead) continue;
    const std::string system = reading.system->name();
    d88fs::HeldImage image;
    if (d88fs::holdImage(source, reader.fileSize(), &image) != d88fs::Holding::kHeld) continue;
    std::unique_ptr<d88fs::FileSystemWriter> writer = d88fs::openFileSystemWriter(system, image);
    if (writer == nullptr) continue;

    // What the disk held before: only names written here are checked.
    const std::vector<std::string> before = writer->names();
    std::vector<Written> files;
    const int count = 1 + draw(0) % 3;
    for (int k = 0; k < count; ++k) {
      d88fs::NewFile file;
      const std::string host = std::string("F") + static_cast<char>('A' + i) +
                               static_cast<char>('0' + k) + ".BIN";
      if (!writer->diskName(host, false, &file.name)) d88fuzz::fail("a plain name refused");
      const size_t length = (size_t{draw(1 + k)} << 6) | draw(4 + k);
      for (size_t b = 0; b < length; ++b) file.bytes.push_back(data[b % size]);
      const d88fs::WriteOutcome outcome = writer->write(file, false);
      const bool written = outcome.result == d88fs::WriteOutcome::Result::kWritten ||
                           outcome.result == d88fs::WriteOutcome::Result::kReplaced;
      if (written && std::find(before.begin(), before.end(), file.name) == before.end()) {
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [&](const Written& w) { return w.name == file.name; }),
                    files.end());
        files.push_back({file.name, file.bytes});
      }
    }
    if (draw(7) & 1) {
      d88fs::NewFile boot;
      boot.name = "IPL";
      boot.bytes.assign(size_t{draw(8)} * 4, 0x76);
      writer->writeBoot(boot);
    }
    if (system == "fat" && (draw(10) & 1) &&
        std::find(before.begin(), before.end(), "SUB") == before.end()) {
      const d88fs::WriteOutcome made = writer->makeDirectory("SUB", d88fs::StoredTime{});
      d88fs::NewFile file;
      file.name = "SUB/INNER.BIN";
      file.bytes.assign(size_t{draw(11)} * 16, 0x5A);
      const d88fs::WriteOutcome outcome = writer->write(file, false);
      if (made.result == d88fs::WriteOutcome::Result::kWritten &&
          outcome.result == d88fs::WriteOutcome::Result::kWritten) {
        files.push_back({file.name, file.bytes});
      }
    }
    std::string deleted;
    if ((draw(9) & 1) && !files.empty()) {
      // The last file written: on FAT it may be SUB's, which is then not
      // empty and cannot be deleted before it.
      deleted = files.back().name;
      if (deleted.compare(0, 4, "SUB/") == 0 &&
          writer->remove("SUB") != d88fs::Removal::kNotEmpty) {
        d88fuzz::fail("a directory that holds a file is deleted");
      }
      if (writer->remove(deleted) != d88fs::Removal::kRemoved) {
        d88fuzz::fail("a file written cannot be deleted");
      }
      files.pop_back();
    }
    const std::vector<uint8_t> container = containerOf(image);
    if (!container.empty()) checkReadBack(container, system, files, deleted);
  }
  return 0;
}
