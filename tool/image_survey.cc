#include "tool/image_survey.h"

#include <algorithm>
#include <set>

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

// The irregularities of the records of one track.
void surveyTrack(const TrackSurvey& track, std::vector<Irregularity>* found) {
  const int32_t slot = track.slot;
  if (track.records.empty()) {
    found->push_back({Irregularity::Kind::kTrackEmpty, slot});
    return;
  }
  const int32_t count = static_cast<int32_t>(track.records.size());
  if (track.records[0].sectorCount != count) {
    found->push_back({Irregularity::Kind::kCountMismatch, slot, -1,
                      track.records[0].sectorCount, count});
  }
  std::set<uint32_t> seen;
  bool ordered = true;
  for (size_t k = 0; k < track.records.size(); ++k) {
    const d88::RecordHeader& record = track.records[k];
    const int32_t r = record.r;
    if (ordered && k > 0 && record.r < track.records[k - 1].r) {
      ordered = false;
      found->push_back({Irregularity::Kind::kOutOfOrder, slot, r});
    }
    const uint32_t id = static_cast<uint32_t>(record.c) | record.h << 8 | record.r << 16 |
                        static_cast<uint32_t>(record.n) << 24;
    if (!seen.insert(id).second) found->push_back({Irregularity::Kind::kDuplicateId, slot, r});
    if (record.c != slot / 2 || record.h != slot % 2) {
      found->push_back({Irregularity::Kind::kForeignId, slot, r, record.c, record.h});
    }
    if (record.n > 7 || (128 << record.n) != record.dataSize) {
      found->push_back({Irregularity::Kind::kSizeMismatch, slot, r, record.n, record.dataSize});
    }
    if (record.deleted != 0) found->push_back({Irregularity::Kind::kDeletedMark, slot, r});
    if (record.status != 0) {
      found->push_back({Irregularity::Kind::kStatus, slot, r, record.status});
    }
    if (record.dataAvailable < record.dataSize) {
      found->push_back({Irregularity::Kind::kCutShort, slot, r, record.dataAvailable,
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
  std::vector<d88::RecordHeader> headers(kMostRecords);
  for (int32_t slot = 0; slot <= last; ++slot) {
    TrackSurvey track;
    track.slot = slot;
    track.present = source.hasTrack(slot);
    if (track.present) {
      const int32_t count = source.recordHeaders(slot, headers.data(), kMostRecords);
      track.records.assign(headers.begin(), headers.begin() + count);
    }
    survey.tracks.push_back(track);
  }
  survey.heads = last < 0 ? 0 : headOne ? 2 : 1;
  survey.cylinders = last < 0 ? 0 : last / 2 + 1;
  for (const TrackSurvey& track : survey.tracks) {
    if (!track.present) {
      if (survey.heads == 2 || track.slot % 2 == 0) {
        survey.irregularities.push_back({Irregularity::Kind::kTrackAbsent, track.slot});
      }
      continue;
    }
    if (!track.records.empty()) {
      insertSorted(&survey.recordsPerTrack, static_cast<int32_t>(track.records.size()));
    }
    for (const d88::RecordHeader& record : track.records) {
      if (record.n <= 7) insertSorted(&survey.recordSizes, 128 << record.n);
      (record.density == kSingleDensity ? survey.singleDensity : survey.doubleDensity) = true;
    }
    surveyTrack(track, &survey.irregularities);
  }
  return survey;
}

}  // namespace d88unpack
