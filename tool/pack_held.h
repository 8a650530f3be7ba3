// Images held in memory (d88fs/held_image.h) as d88pack writes them: their
// track sizes for the plan, their records for the writer.
#ifndef TOOL_PACK_HELD_H_
#define TOOL_PACK_HELD_H_

#include "d88/d88_writer.h"
#include "d88fs/held_image.h"

namespace d88unpack {

// The track sizes of `image`: each present slot's records and data bytes;
// a present slot of no records an empty track.
d88::TrackSizes heldTrackSizes(const d88fs::HeldImage& image);

// Writes every record of `image`, slot by slot in track order, to `writer`
// (an image begun with heldTrackSizes(image)); false when the writer fails.
bool writeHeldRecords(const d88fs::HeldImage& image, d88::D88Writer& writer);

}  // namespace d88unpack

#endif  // TOOL_PACK_HELD_H_
