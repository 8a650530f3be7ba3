// --info's look at an image's tracks: the geometry they show and every
// irregularity of their records.
#ifndef TOOL_IMAGE_SURVEY_H_
#define TOOL_IMAGE_SURVEY_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "d88/disk_source.h"

namespace d88unpack {

struct Irregularity {
  enum class Kind {
    kTrackAbsent,    // a slot within the disk's tracks refers to no track
    kTrackEmpty,     // a track that holds no record
    kOutOfOrder,     // a record numbered below the one before it
    kDuplicateId,    // a record whose ID an earlier record of the track has
    kForeignId,      // first = its cylinder, second = its head
    kSizeMismatch,   // first = its size code, second = its data size
    kDeletedMark,    // a deleted-data mark
    kStatus,         // first = the status byte
    kCutShort,       // first = the data bytes held, second = its data size
    kCountMismatch,  // first = the sector count, second = the records found
  };
  Kind kind;
  int32_t track = 0;
  // The record number (R) it concerns; -1 for the track as a whole.
  int32_t record = -1;
  int32_t first = 0;
  int32_t second = 0;
};

struct TrackSurvey {
  int32_t slot = 0;
  bool present = false;
  // Its records are ImageSurvey::records[first] to [first + count - 1].
  size_t first = 0;
  size_t count = 0;
};

struct ImageSurvey {
  // Slots 0 to the last one that refers to a track.
  std::vector<TrackSurvey> tracks;
  // The records looked at, track after track: one array for the image, so
  // that a survey of 164 tracks costs one allocation, not one a track.
  std::vector<d88::RecordHeader> records;
  const d88::RecordHeader* recordsOf(const TrackSurvey& track) const {
    return records.data() + track.first;
  }
  int32_t cylinders = 0;
  int32_t heads = 0;
  // The distinct records per track and record sizes (128 << N), ascending,
  // and the densities found.
  std::vector<int32_t> recordsPerTrack;
  std::vector<int32_t> recordSizes;
  bool doubleDensity = false;
  bool singleDensity = false;
  // The first kMostIrregularitiesKept irregularities, in the order of the
  // tracks and their records, and how many there are in all: a crafted
  // container may hold millions.
  std::vector<Irregularity> irregularities;
  size_t irregularityCount = 0;
};

// The irregularities of an image that a survey keeps at the most.
constexpr size_t kMostIrregularitiesKept = 256;

// Looks at every track of the image selected in `source`, at the first 64
// records of each (more than twice what any real format's track holds; a
// crafted track may hold 65,535). A single-sided disk (no track on head 1) is not said to
// lack its head-1 tracks.
ImageSurvey surveyImage(d88::DiskSource& source);

}  // namespace d88unpack

#endif  // TOOL_IMAGE_SURVEY_H_
