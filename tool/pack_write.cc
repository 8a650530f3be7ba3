#include "tool/pack_write.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "d88/d88_reader.h"
#include "d88/d88_source.h"
#include "tool/messages.h"
#include "tool/pack_held.h"

namespace d88unpack {

namespace {

// The records of a plain or blank image, track by track: records 1 to S
// with the ID of their slot, read from the file in cylinder-major order a
// chunk of records at a time (or filled: a blank image, or --pad past the
// end of the file).
bool writeRegular(const PlannedImage& image, d88::D88Reader* file, uint8_t fill,
                  d88::D88Writer& writer) {
  const d88::PlainGeometry& g = image.geometry;
  const int32_t size = g.sectorSize();
  // Chunks of 64 KiB (whole records), read as few large reads.
  const int32_t perChunk = std::max<int32_t>(1, (int32_t{1} << 16) / size);
  const size_t chunkSize = static_cast<size_t>(perChunk) * static_cast<size_t>(size);
  // Not zeroed: every byte is read or filled before it is written.
  const std::unique_ptr<uint8_t[]> chunk(new uint8_t[chunkSize]);
  int64_t position = 0;
  int32_t inChunk = perChunk;  // records of the chunk used so far
  for (int32_t c = 0; c < g.cylinders; ++c) {
    for (int32_t h = 0; h < g.heads; ++h) {
      for (int32_t r = 1; r <= g.sectors; ++r, ++inChunk) {
        if (inChunk == perChunk) {
          const int32_t length = static_cast<int32_t>(chunkSize);
          const int32_t got = file == nullptr ? 0 : file->readFile(position, chunk.get(), length);
          std::fill(chunk.get() + got, chunk.get() + chunkSize, fill);
          position += length;
          inChunk = 0;
        }
        d88::RecordHeader header;
        header.c = static_cast<uint8_t>(c);
        header.h = static_cast<uint8_t>(h);
        header.r = static_cast<uint8_t>(r);
        header.n = static_cast<uint8_t>(g.sizeCode);
        header.sectorCount = static_cast<uint16_t>(g.sectors);
        header.dataSize = static_cast<uint16_t>(size);
        const uint8_t* const data = chunk.get() + static_cast<size_t>(inChunk) * size;
        if (!writer.writeRecord(header, data)) return false;
      }
    }
  }
  return true;
}

// A D88 input's image record for record, as the reader walks each track;
// false when a track walks otherwise than it did when planned.
bool writeCopy(const PlannedImage& image, d88::D88Reader& reader, d88::D88Writer& writer,
               bool* changed) {
  d88::D88Source source(reader);
  std::vector<d88::RecordHeader> headers;
  std::vector<uint8_t> data;
  for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
    const d88::TrackSize& track = image.tracks[static_cast<size_t>(slot)];
    if (track.records == 0) continue;
    data.clear();
    const int32_t count = source.trackHeaders(slot, &headers, &data);
    if (count != track.records || static_cast<int64_t>(data.size()) != track.dataBytes) {
      *changed = true;
      return false;
    }
    size_t at = 0;
    for (int32_t k = 0; k < count; ++k) {
      const d88::RecordHeader& header = headers[static_cast<size_t>(k)];
      if (header.dataAvailable != header.dataSize) {
        *changed = true;
        return false;
      }
      if (!writer.writeRecord(header, data.data() + at)) return false;
      at += header.dataSize;
    }
  }
  return true;
}

}  // namespace

bool writePlannedImages(const PackOptions& options, const std::vector<PlannedImage>& images,
                        d88::D88Writer& writer, const Encoding& shown, std::FILE* messages) {
  std::shared_ptr<d88::D88Reader> reader;
  size_t openInput = options.inputs.size();
  for (const PlannedImage& image : images) {
    const std::string& path = options.inputs[image.input].path;
    const bool fromFile =
        image.from == PlannedImage::From::kPlain || image.from == PlannedImage::From::kD88;
    if (image.opened != nullptr) {
      // Read as it was planned; a change to the file since is a change.
      reader = image.opened;
      openInput = options.inputs.size();
    } else if (fromFile && image.input != openInput) {
      // One input open at a time: its reader's buffers are dropped with it.
      reader = std::make_shared<d88::D88Reader>();
      FileIdentity identity;
      if (!openPackInput(options.inputs[image.input], reader.get(), &identity, shown, messages)) {
        return false;
      }
      openInput = image.input;
    }
    if (!writer.beginImage(image.fields, image.tracks)) return false;
    bool changed = false;
    bool written = false;
    switch (image.from) {
      case PlannedImage::From::kBlank:
        written = writeRegular(image, nullptr, options.fill, writer);
        break;
      case PlannedImage::From::kHeld:
        written = writeHeldRecords(*image.held, writer);
        break;
      case PlannedImage::From::kPlain:
        changed = reader->fileSize() != image.inputSize;
        written = !changed && writeRegular(image, reader.get(), options.fill, writer);
        break;
      case PlannedImage::From::kD88:
        changed = reader->fileSize() != image.inputSize || reader->changedWhileOpen() ||
                  !d88::isD88Container(*reader) || !reader->selectImage(image.image);
        written = !changed && writeCopy(image, *reader, writer, &changed);
        break;
    }
    if (changed) {
      std::fprintf(messages, shown.text(kPackUnreadable).c_str(), path.c_str());
      return false;
    }
    if (!written || !writer.endImage()) return false;
  }
  // The inputs the plan kept open are closed, so that the container can
  // take the place of one of them: Windows replaces no file that is open.
  for (const PlannedImage& image : images) {
    if (image.opened != nullptr) image.opened->open(nullptr);
  }
  return true;
}

}  // namespace d88unpack
