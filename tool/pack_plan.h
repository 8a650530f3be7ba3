// d88pack's first pass: every input looked at, every image it makes laid
// out (header fields and track sizes), and every bad input found, before
// anything is written.
#ifndef TOOL_PACK_PLAN_H_
#define TOOL_PACK_PLAN_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/d88_writer.h"
#include "d88/disk_source.h"
#include "d88fs/held_image.h"
#include "tool/encoding.h"
#include "tool/pack_options.h"
#include "tool/platform.h"

namespace d88unpack {

// One image of the output and what it is made from.
struct PlannedImage {
  // kHeld: the image is held in memory whole (`held`), as -F formats it.
  enum class From { kD88, kPlain, kBlank, kHeld };
  From from = From::kBlank;
  size_t input = 0;      // its PackInput in PackOptions::inputs
  int32_t image = 0;     // a D88 input's image, from 0
  int64_t inputSize = 0; // the input file's size when it was looked at
  // A plain or blank image's geometry; a D88 image's as its first track
  // shows it (for the -v line alone).
  d88::PlainGeometry geometry;
  d88::ImageFields fields;
  d88::TrackSizes tracks{};
  int64_t bytes = 0;     // the image's bytes, d88::imageBytes(tracks)
  std::shared_ptr<const d88fs::HeldImage> held;  // with kHeld
  // With kD88: the input open as it was planned, when the plan keeps it
  // (planOpenContainer()); null when the input is opened again to be copied.
  std::shared_ptr<d88::D88Reader> opened;
};

// Opens `input` for reading, as d88unpack opens a container, and stores
// its identity (none for a disk of an archive, read from its temporary
// file); false, reporting the failure on `messages` as `shown` shows
// messages, when it cannot be opened or read by position.
bool openPackInput(const PackInput& input, d88::D88Reader* reader, FileIdentity* identity,
                   const Encoding& shown, std::FILE* messages);

// Lays out every image of `options`' inputs in order into *images. The
// names are converted with `converter` under -u (it must then be open); a
// name cut to 16 bytes is reported on `messages` as a warning. False, after
// reporting the first bad input on `messages`, for an input that cannot be
// opened, read, or taken as a D88 container or a plain image, a plain
// image the geometry does not fit (without --pad), a D88 image cut short or
// too large, an input that is the file `output`, or more than 64 images.
bool planImages(const PackOptions& options, const FileIdentity& output,
                Cp932Converter* converter, const Encoding& shown, std::FILE* messages,
                std::vector<PlannedImage>* images);

// Lays out every image of the D88 container open in `reader`, input
// `input` of `options`, as planImages() lays out a D88 input's, and adds
// them to *images, each keeping `reader` (PlannedImage::opened): the
// container is read from it, not opened again. False, after reporting on
// `messages`, for an image cut short, too large or whose tracks share
// records, or more than 64 images.
bool planOpenContainer(const PackOptions& options, size_t input,
                       const std::shared_ptr<d88::D88Reader>& reader, Cp932Converter* converter,
                       const Encoding& shown, std::FILE* messages,
                       std::vector<PlannedImage>* images);

}  // namespace d88unpack

#endif  // TOOL_PACK_PLAN_H_
