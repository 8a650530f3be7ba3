// Lists the images of a container and the sector IDs of each one's track
// slot 1 through the installed reader library; then, through the installed
// file-system library, each image's file system, its root entries and the
// first line of its README.TXT; then, through the installed writer, the
// container copied record for record, which gives its bytes again.
#include <d88/d88_reader.h>
#include <d88/d88_source.h>
#include <d88/d88_writer.h>
#include <d88fs/file_systems.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Makes three passes over the container named by the only argument, all drawing on one open
// reader. The first prints sector IDs straight from it, the second hands it to a source that the
// file systems read, and the third gathers each image's records and feeds them to a writer whose
// output stays in memory. A wrong argument count exits with 2 and a failed library check with 1;
// whether the copy matches is only printed, and the exit status stays 0.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  d88::D88Reader reader;
  if (!reader.open(argv[1])) return 1;
  std::printf("images %d\n", static_cast<int>(reader.imageCount()));
  for (int32_t i = 0; i < reader.imageCount(); ++i) {
    if (!reader.selectImage(i)) return 1;
    // Room for eight IDs of four bytes each. The result is used as a byte count: 12 would print
    // three IDs.
    uint8_t ids[4 * 8];
    const int32_t stored = reader.readIds(1, ids, sizeof ids);
    std::printf("%s:", reader.imageName());
    for (int32_t at = 0; at < stored; at += 4) {
      std::printf(" %d/%d/%d/%d", ids[at], ids[at + 1], ids[at + 2], ids[at + 3]);
    }
    std::printf("\n");
  }

  d88::D88Source source(reader);
  d88fs::FileSystems systems;
  for (int32_t i = 0; i < source.imageCount(); ++i) {
    source.selectImage(i);
    const d88fs::Reading reading = systems.read(source, d88fs::ReadingPolicy());
    if (reading.result != d88fs::Reading::Result::kRead) return 1;
    std::vector<d88fs::Entry> entries;
    if (!reading.volume->entries(nullptr, &entries)) return 1;
    std::printf("%d %s:", static_cast<int>(i + 1), reading.system->name());
    for (const d88fs::Entry& entry : entries) {
      // Names are bytes as stored: Shift_JIS ones shown as hex.
      std::string name;
      for (const char c : entry.name) {
        char hex[4];
        // The cast to uint8_t comes first because a plain char may be signed: byte 0x83 would
        // otherwise widen to FFFFFF83 and not fit. Three characters and the terminator fill the
        // buffer.
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
        name += static_cast<uint8_t>(c) < 0x80 ? std::string(1, c) : std::string(hex);
      }
      std::printf(" %s", name.c_str());
    }
    std::printf("\n");
    for (const d88fs::Entry& entry : entries) {
      if (entry.name != "README.TXT") continue;
      d88fs::FileBytes bytes;
      reading.volume->fileBytes(entry, &bytes);
      const std::vector<uint8_t> joined = bytes.joined();
      std::string line(joined.begin(), joined.end());
      // Without a line break the search gives npos, and substr keeps the whole text.
      line = line.substr(0, line.find_first_of("\r\n"));
      std::printf("  README.TXT %d bytes: %s\n", static_cast<int>(joined.size()), line.c_str());
    }
  }

  struct Bytes : d88::ByteSink {
    std::vector<uint8_t> bytes;
    bool write(const uint8_t* data, size_t size) override {
      bytes.insert(bytes.end(), data, data + size);
      return true;
    }
  } sink;
  d88::D88Writer writer(sink);
  std::vector<d88::RecordHeader> headers(256);
  for (int32_t i = 0; i < reader.imageCount(); ++i) {
    reader.selectImage(i);
    d88::ImageFields fields;
    // Copies the whole fixed-size field, so bytes after a terminator survive too.
    std::memcpy(fields.name.data(), reader.nameField(), fields.name.size());
    fields.writeProtect = static_cast<uint8_t>(reader.writeProtect());
    fields.mediaType = static_cast<uint8_t>(reader.mediaType());
    std::vector<std::vector<uint8_t>> data(d88::kTrackSlots);
    std::vector<std::vector<d88::RecordHeader>> tracks(d88::kTrackSlots);
    d88::TrackSizes sizes{};
    for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
      const int32_t count = reader.readRecordHeaders(slot, headers.data(), 256, &data[slot]);
      // The header buffer is reused by the next slot, so this slot's headers are copied out first.
      tracks[slot].assign(headers.begin(), headers.begin() + count);
      sizes[slot] = {count, static_cast<int64_t>(data[slot].size())};
    }
    // The writer takes every slot's record count and data size before the first record, hence
    // gathering and writing in separate loops.
    if (!writer.beginImage(fields, sizes)) return 1;
    for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
      size_t at = 0;
      for (const d88::RecordHeader& header : tracks[slot]) {
        if (!writer.writeRecord(header, data[slot].data() + at)) return 1;
        // The slot's data lies end to end: after a 256-byte record, the next starts at 256.
        at += header.dataSize;
      }
    }
    if (!writer.endImage()) return 1;
  }
  // One spare byte exposes a longer original: against a 1000-byte copy, a 1200-byte file reads as
  // 1001 and compares unequal.
  std::vector<uint8_t> file(sink.bytes.size() + 1);
  std::FILE* const stream = std::fopen(argv[1], "rb");
  const size_t got = stream ? std::fread(file.data(), 1, file.size(), stream) : 0;
  if (stream) std::fclose(stream);
  file.resize(got);
  std::printf("copy: %s\n", file == sink.bytes ? "the same bytes" : "different bytes");
  return 0;
}
