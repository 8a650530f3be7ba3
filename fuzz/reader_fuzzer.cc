// Fuzz target for D88Reader: the input is a container. Its last bytes also
// drive a series of calls (track slots, IDs, sector ranges, lengths), and
// every result, destination bytes included, is held against the reference
// reader, which walks the bytes afresh for every read. The same calls go
// through D88Source, the reader as the file systems see it, whose IDs,
// headers and records must be the reference reader's too.
#include <algorithm>
#include <cstring>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/d88_source.h"
#include "fuzz/fuzz_support.h"
#include "testing/reference_reader.h"

namespace {

constexpr size_t kCallBytes = 8;
constexpr size_t kMaxCalls = 16;

void expectSame(int32_t got, int32_t want, const std::vector<uint8_t>& gotBytes,
                const std::vector<uint8_t>& wantBytes, const char* call) {
  if (got != want || gotBytes != wantBytes) {
    d88fuzz::fail(std::string(call) + " differs from a fresh walk: " +
                  std::to_string(got) + " vs " + std::to_string(want));
  }
}

// The source's view of slot `track` against the reference reader's walk:
// the same IDs in the same order, a header for each with its ID and no more
// data than it says, the data the headers come with being what readRecord()
// gives, and no records where the source sees no track. The buffers are
// kept from check to check: a crafted track's records may hold megabytes,
// and taking them afresh each time grows the memory under the sanitizers.
void checkSourceTrack(d88::D88Source& source, const d88test::ReferenceReader& reference,
                      int32_t track, int32_t most) {
  std::vector<d88::RecordId> ids(static_cast<size_t>(most));
  const int32_t count = source.recordIds(track, ids.data(), most);
  std::vector<uint8_t> want(static_cast<size_t>(most) * 4, 0xCC);
  const int32_t wantBytes = reference.readIds(track, want.data(), most * 4);
  if (count * 4 != wantBytes) d88fuzz::fail("recordIds count differs from a fresh walk");
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* id = want.data() + 4 * i;
    if (ids[static_cast<size_t>(i)] != d88::RecordId{id[0], id[1], id[2], id[3]}) {
      d88fuzz::fail("recordIds differs from a fresh walk");
    }
  }
  if (count > 0 && !source.hasTrack(track)) d88fuzz::fail("records on a slot with no track");
  std::vector<d88::RecordHeader> headers(static_cast<size_t>(most));
  static std::vector<uint8_t> data;
  data.clear();
  if (source.recordHeaders(track, headers.data(), most, &data) != count) {
    d88fuzz::fail("recordHeaders and recordIds walk differently");
  }
  size_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    const d88::RecordHeader& header = headers[static_cast<size_t>(i)];
    if (header.id() != ids[static_cast<size_t>(i)]) d88fuzz::fail("a header's ID");
    if (header.dataAvailable < 0 || header.dataAvailable > header.dataSize) {
      d88fuzz::fail("a header holds more data than it says");
    }
    at += static_cast<size_t>(header.dataAvailable);
  }
  if (at != data.size()) d88fuzz::fail("recordHeaders' data is not what the headers hold");
  // The first record of each ID is the one readRecord() finds: its bytes
  // are the data stored with its header, as the reference reads it.
  at = 0;
  for (int32_t i = 0; i < count; ++i) {
    const d88::RecordHeader& header = headers[static_cast<size_t>(i)];
    const d88::RecordId id = header.id();
    bool first = true;
    for (int32_t k = 0; k < i && first; ++k) first = ids[static_cast<size_t>(k)] != id;
    if (first) {
      const int32_t length = header.dataAvailable;
      static std::vector<uint8_t> got, fresh;
      got.assign(static_cast<size_t>(length) + 1, 0xCC);
      fresh = got;
      const int32_t read = source.readRecord(track, id, got.data(), length + 1);
      const int32_t wantRead =
          reference.readSector(track, id.c, id.h, id.r, id.n, fresh.data(), length + 1);
      expectSame(read, wantRead, got, fresh, "readRecord");
      if (read > header.dataAvailable ||
          !std::equal(got.begin(), got.begin() + read, data.begin() + static_cast<long>(at))) {
        d88fuzz::fail("readRecord differs from the data of its header");
      }
    }
    at += static_cast<size_t>(header.dataAvailable);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = d88fuzz::writeInput(data, size);
  d88::D88Reader reader;
  // Through copies or seen in place (half the inputs each): the same bytes.
  reader.allowInPlace(size % 2 == 0);
  if (!reader.open(path.c_str())) d88fuzz::fail("open failed on a plain file");
  d88test::ReferenceReader reference(d88test::Bytes(data, data + size));
  if (reader.imageCount() != reference.imageCount()) d88fuzz::fail("image count");

  // The calls are read from the end of the input, 8 bytes each.
  const size_t calls = std::min(kMaxCalls, size / kCallBytes);
  const uint8_t* call = data + size - calls * kCallBytes;
  const int32_t images = reader.imageCount();
  d88::D88Source source(reader);
  for (int32_t image = -1; image <= images; ++image) {
    if (reader.selectImage(image) != reference.selectImage(image)) {
      d88fuzz::fail("selectImage");
    }
    // Each slot's walk is checked once an image, with the first call's count.
    std::vector<bool> checked(256, false);
    for (size_t i = 0; i < calls; ++i) {
      const uint8_t* p = call + i * kCallBytes;
      // Slots a little beyond both ends of the table, any ID byte, and one
      // value past the byte range so that mismatching arguments are tried.
      const int32_t track = static_cast<int32_t>(p[1]) - 40;
      const int32_t c = p[2], h = p[3] & 0x81, r = p[4], n = p[5] % 9 == 8 ? 256 : p[5] % 9;
      const int32_t length = (p[6] | p[7] << 8) % 9000;
      std::vector<uint8_t> got(static_cast<size_t>(length), 0xCC), want = got;
      // The source's slot walk, whatever the call: under the reference's
      // sector range of the moment, as the reader's readIds is.
      if (!checked[static_cast<size_t>(track + 40)]) {
        checked[static_cast<size_t>(track + 40)] = true;
        checkSourceTrack(source, reference, track, 1 + length % 64);
      }
      switch (p[0] % 4) {
        case 0: {
          const int32_t read = reader.readSector(track, c, h, r, n, got.data(), length);
          expectSame(read, reference.readSector(track, c, h, r, n, want.data(), length),
                     got, want, "readSector");
          // In place, a sector is there only whole, and holds what is read.
          const uint8_t* const inPlace = reader.sectorInPlace(track, c, h, r, n, length);
          if (inPlace != nullptr &&
              (read != length || !std::equal(got.begin(), got.end(), inPlace))) {
            d88fuzz::fail("sectorInPlace");
          }
          break;
        }
        case 1:
          expectSame(reader.readSectors(track, c, h, r, n, got.data(), length),
                     reference.readSectors(track, c, h, r, n, want.data(), length),
                     got, want, "readSectors");
          break;
        case 2:
          expectSame(reader.readIds(track, got.data(), length),
                     reference.readIds(track, want.data(), length), got, want,
                     "readIds");
          break;
        case 3: {
          const int32_t first = static_cast<int8_t>(p[2]);
          const int32_t last = static_cast<int8_t>(p[3]);
          reader.setSectorRange(first, last);
          reference.setSectorRange(first, last);
          break;
        }
      }
    }
  }
  return 0;
}
