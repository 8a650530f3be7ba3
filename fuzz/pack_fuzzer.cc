// Fuzz target for D88Writer: the input is a container. Every image the
// reader finds is written again as d88pack copies it (each track slot's
// records as the reader walks them, a record cut short by the end of the
// file kept with the bytes the file holds), and the container written is
// read back: the same images, header fields and, slot by slot, the same
// records with the same data. A walk that the original ended at the end of
// its image or file may run on into the next track of the copy, where the
// format marks no end of its own: there the original's records must begin
// the copy's walk. A track of no records, which only the end of a file
// makes, is kept as one in the last image alone.
#include <algorithm>
#include <cstring>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/d88_source.h"
#include "d88/d88_writer.h"
#include "fuzz/fuzz_support.h"
#include "testing/d88_builder.h"

namespace {

struct Track {
  std::vector<d88::RecordHeader> headers;
  std::vector<uint8_t> data;
  bool present = false;  // the slot refers to track data
};

// Room for the headers of a walk of a slot, as many as a slot may hold:
// made once, since making it for every walk would cost an input more than
// its reading.
std::vector<d88::RecordHeader>& headerRoom() {
  static std::vector<d88::RecordHeader> headers(static_cast<size_t>(d88::kMostTrackRecords));
  return headers;
}

// Whether the records of the image selected in `reader`, slot by slot as it
// walks them, hold no more bytes than the file: where slots share records
// a copy would be larger, and d88pack refuses the image.
bool fitsTheFile(d88::D88Reader& reader) {
  std::vector<d88::RecordHeader>& headers = headerRoom();
  int64_t walked = 0;
  for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
    const int32_t count = reader.readRecordHeaders(slot, headers.data(), d88::kMostTrackRecords);
    for (int32_t k = 0; k < count; ++k) {
      walked += d88::kSectorHeaderSize + headers[static_cast<size_t>(k)].dataAvailable;
    }
    if (walked > reader.fileSize()) return false;
  }
  return true;
}

// Every slot of the image selected in `reader`, as it walks them: at most
// most[slot] records of each (a copy's walk may run on past the records of
// its original, which are all that is compared).
std::vector<Track> walk(d88::D88Reader& reader, const std::vector<int32_t>& most) {
  const d88::D88Source source(reader);
  std::vector<Track> tracks(static_cast<size_t>(d88::kTrackSlots));
  std::vector<d88::RecordHeader>& headers = headerRoom();
  for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
    Track& track = tracks[static_cast<size_t>(slot)];
    const int32_t count = reader.readRecordHeaders(slot, headers.data(),
                                                   most[static_cast<size_t>(slot)], &track.data);
    track.headers.assign(headers.begin(), headers.begin() + count);
    // A record cut short is copied with what the file holds of it.
    for (d88::RecordHeader& header : track.headers) {
      header.dataSize = static_cast<uint16_t>(header.dataAvailable);
    }
    track.present = source.hasTrack(slot);
  }
  return tracks;
}

bool sameRecord(const d88::RecordHeader& a, const d88::RecordHeader& b) {
  return a.id() == b.id() && a.sectorCount == b.sectorCount && a.density == b.density &&
         a.deleted == b.deleted && a.status == b.status && a.dataSize == b.dataSize &&
         a.dataAvailable == b.dataAvailable;
}

// Whether the walk of `track` ended on a record's own sector count (or the
// walk's bound), where a copy's walk ends too.
bool endsByCount(const Track& track) {
  const size_t count = track.headers.size();
  return count == static_cast<size_t>(d88::kMostTrackRecords) ||
         (count > 0 && track.headers.back().sectorCount == count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = d88fuzz::writeInput(data, size);
  d88::D88Reader reader;
  if (!reader.open(path.c_str())) d88fuzz::fail("open failed on a plain file");
  d88fuzz::BytesSink sink;
  d88::D88Writer writer(sink);
  std::vector<std::vector<Track>> images;
  std::vector<d88::ImageFields> fields;
  for (int32_t i = 0; i < reader.imageCount(); ++i) {
    if (!reader.selectImage(i) || !fitsTheFile(reader)) continue;
    std::vector<Track> tracks =
        walk(reader, std::vector<int32_t>(static_cast<size_t>(d88::kTrackSlots),
                                          d88::kMostTrackRecords));
    d88::TrackSizes sizes{};
    for (size_t slot = 0; slot < tracks.size(); ++slot) {
      sizes[slot].records = static_cast<int32_t>(tracks[slot].headers.size());
      sizes[slot].dataBytes = static_cast<int64_t>(tracks[slot].data.size());
      sizes[slot].empty = tracks[slot].present && tracks[slot].headers.empty();
    }
    // Tracks that overlap may walk more than an image holds: not copied.
    if (d88::imageBytes(sizes) < 0) continue;
    d88::ImageFields f;
    std::memcpy(f.name.data(), reader.nameField(), f.name.size());
    f.writeProtect = static_cast<uint8_t>(reader.writeProtect());
    f.mediaType = static_cast<uint8_t>(reader.mediaType());
    if (!writer.beginImage(f, sizes)) d88fuzz::fail("beginImage refused a walked image");
    for (const Track& track : tracks) {
      size_t at = 0;
      for (const d88::RecordHeader& header : track.headers) {
        if (!writer.writeRecord(header, track.data.data() + at)) {
          d88fuzz::fail("writeRecord refused a walked record");
        }
        at += header.dataSize;
      }
    }
    if (!writer.endImage()) d88fuzz::fail("endImage");
    images.push_back(std::move(tracks));
    fields.push_back(f);
  }

  const std::string copyPath = path + ".copy";
  d88test::writeFile(copyPath, sink.bytes_);
  d88::D88Reader copy;
  if (!copy.open(copyPath.c_str())) d88fuzz::fail("the copy cannot be opened");
  if (copy.imageCount() != static_cast<int32_t>(images.size())) d88fuzz::fail("image count");
  for (size_t i = 0; i < images.size(); ++i) {
    if (!copy.selectImage(static_cast<int32_t>(i))) d88fuzz::fail("the copy's image");
    if (std::memcmp(copy.nameField(), fields[i].name.data(), fields[i].name.size()) != 0 ||
        copy.writeProtect() != fields[i].writeProtect ||
        copy.mediaType() != fields[i].mediaType || copy.bytesLacking() != 0) {
      d88fuzz::fail("header fields differ");
    }
    // One record more than the original's, to see a walk that goes on.
    std::vector<int32_t> most;
    for (const Track& track : images[i]) {
      most.push_back(std::min<int32_t>(static_cast<int32_t>(track.headers.size()) + 1,
                                       d88::kMostTrackRecords));
    }
    const std::vector<Track> again = walk(copy, most);
    for (size_t slot = 0; slot < again.size(); ++slot) {
      const Track& want = images[i][slot];
      const Track& got = again[slot];
      if (got.present != (want.present || !want.headers.empty())) d88fuzz::fail("a track");
      if (want.headers.empty()) {
        // A track of no records ends the file: in the copy, where it ends
        // the last image; elsewhere the walk reads on.
        if (i + 1 == images.size() && !got.headers.empty()) d88fuzz::fail("an empty track");
        continue;
      }
      if (got.headers.size() < want.headers.size() ||
          (endsByCount(want) && got.headers.size() != want.headers.size())) {
        d88fuzz::fail("a track walks otherwise");
      }
      for (size_t k = 0; k < want.headers.size(); ++k) {
        d88::RecordHeader expected = want.headers[k];
        expected.dataAvailable = expected.dataSize;
        if (!sameRecord(got.headers[k], expected)) d88fuzz::fail("a record differs");
      }
      if (got.data.size() < want.data.size() ||
          !std::equal(want.data.begin(), want.data.end(), got.data.begin())) {
        d88fuzz::fail("a record's data differs");
      }
    }
  }
  return 0;
}
