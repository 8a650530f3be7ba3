#include "tool/image_survey.h"

#include <algorithm>
#include <array>

namespace d88unpack {

namespace {

constexpr uint8_t kSingleDensity = 0x40;
// The records of a track looked at: more than twice what any real format's
// track holds (26), few enough that a crafted image of 164 tracks of 65,535
// records each, every one irregular, is surveyed and told quickly.
constexpr int32_t kMostRecords = 64;

void insertSorted(std::vector<int32_t>* values, int32_t value) {
  const auto at = std::lower_bound(values->begin(), values->end(), value);
  if (at == values->end() || *at != value) values->insert(at, value);
}

// Counts `found` in the survey, and keeps it while fewer than
// kMostIrregularitiesKept are kept.
void note(ImageSurvey* survey, const Irregularity& found) {
  ++survey->irregularityCount;
  if (survey->irregularities.size() < kMostIrregularitiesKept) {
    survey->irregularities.push_back(found);
  }
}

// Whether each of the `size` records at `records` (at most kMostRecords
// are looked at) has the ID (C, H, R, N) of a record before it. The IDs met
// are kept in an open-addressed table of twice as many places, so that each
// record costs a probe or two (crafted tracks repeat one ID throughout).
std::array<bool, kMostRecords> repeatedIds(const d88::RecordHeader* records, size_t size) {
  constexpr uint32_t kPlaces = 2 * kMostRecords;
  static_assert(kPlaces == 1u << 7, "a place is the top 7 bits of a product");
  // Each place holds an ID plus one, or 0 where it is free.
  std::array<uint64_t, kPlaces> places{};
  std::array<bool, kMostRecords> repeated{};
  const size_t count = std::min(size, repeated.size());
  for (size_t k = 0; k < count; ++k) {
    const d88::RecordHeader& record = records[k];
    const uint32_t id = static_cast<uint32_t>(record.c) | uint32_t{record.h} << 8 |
                        uint32_t{record.r} << 16 | uint32_t{record.n} << 24;
    uint32_t at = (id * 0x9E3779B1u) >> 25;  // the top 7 bits: 0 to kPlaces - 1
    while (places[at] != 0 && places[at] != uint64_t{id} + 1) at = (at + 1) % kPlaces;
    repeated[k] = places[at] != 0;
    places[at] = uint64_t{id} + 1;
  }
  return repeated;
}

// The irregularities of the records of one track.
void surveyTrack(const TrackSurvey& track, ImageSurvey* survey) {
  const int32_t slot = track.slot;
  if (track.count == 0) {
    note(survey, {Irregularity::Kind::kTrackEmpty, slot});
    return;
  }
  const d88::RecordHeader* const records = survey->recordsOf(track);
  const int32_t count = static_cast<int32_t>(track.count);
  if (records[0].sectorCount != count) {
    note(survey, {Irregularity::Kind::kCountMismatch, slot, -1, records[0].sectorCount, count});
  }
  const std::array<bool, kMostRecords> repeated = repeatedIds(records, track.count);
  bool ordered = true;
  for (size_t k = 0; k < track.count; ++k) {
    const d88::RecordHeader& record = records[k];
    const int32_t r = record.r;
    if (ordered && k > 0 && record.r < records[k - 1].r) {
      ordered = false;
      note(survey, {Irregularity::Kind::kOutOfOrder, slot, r});
    }
    if (repeated[k]) note(survey, {Irregularity::Kind::kDuplicateId, slot, r});
    if (record.c != slot / 2 || record.h != slot % 2) {
      note(survey, {Irregularity::Kind::kForeignId, slot, r, record.c, record.h});
    }
    if (record.n > 7 || (128 << record.n) != record.dataSize) {
      note(survey, {Irregularity::Kind::kSizeMismatch, slot, r, record.n, record.dataSize});
    }
    if (record.deleted != 0) note(survey, {Irregularity::Kind::kDeletedMark, slot, r});
    if (record.status != 0) note(survey, {Irregularity::Kind::kStatus, slot, r, record.status});
    if (record.dataAvailable < record.dataSize) {
      note(survey, {Irregularity::Kind::kCutShort, slot, r, record.dataAvailable,
                    record.dataSize});
    }
  }
}

}  // namespace

ImageSurvey surveyImage(d88::DiskSource& source) {
  ImageSurvey survey;
  int32_t last = -1;
  bool headOne = false;
  for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
    if (!source.hasTrack(slot)) continue;
    last = slot;
    headOne = headOne || slot % 2 == 1;
  }
  survey.tracks.reserve(static_cast<size_t>(last + 1));
  survey.records.reserve(static_cast<size_t>(last + 1) * kMostRecords);
  for (int32_t slot = 0; slot <= last; ++slot) {
    TrackSurvey track;
    track.slot = slot;
    track.present = source.hasTrack(slot);
    track.first = survey.records.size();
    if (track.present) {
      survey.records.resize(track.first + kMostRecords);
      const int32_t count =
          source.recordHeaders(slot, survey.records.data() + track.first, kMostRecords);
      track.count = static_cast<size_t>(std::max(count, 0));
      survey.records.resize(track.first + track.count);
    }
    survey.tracks.push_back(track);
  }
  survey.heads = last < 0 ? 0 : headOne ? 2 : 1;
  survey.cylinders = last < 0 ? 0 : last / 2 + 1;
  // Bit N: a record of 128 << N bytes was found.
  uint32_t sizeCodes = 0;
  for (const TrackSurvey& track : survey.tracks) {
    if (!track.present) {
      if (survey.heads == 2 || track.slot % 2 == 0) {
        note(&survey, {Irregularity::Kind::kTrackAbsent, track.slot});
      }
      continue;
    }
    if (track.count > 0) {
      insertSorted(&survey.recordsPerTrack, static_cast<int32_t>(track.count));
    }
    const d88::RecordHeader* const records = survey.recordsOf(track);
    for (size_t k = 0; k < track.count; ++k) {
      const d88::RecordHeader& record = records[k];
      if (record.n <= 7) sizeCodes |= 1u << record.n;
      (record.density == kSingleDensity ? survey.singleDensity : survey.doubleDensity) = true;
    }
    surveyTrack(track, &survey);
  }
  for (int32_t n = 0; n <= 7; ++n) {
    if (sizeCodes & 1u << n) survey.recordSizes.push_back(128 << n);
  }
  return survey;
}

}  // namespace d88unpack
