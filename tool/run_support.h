// What the ways of a run share: the images it reads, what it reports of
// those it cannot read, and the end of its listing.
#ifndef TOOL_RUN_SUPPORT_H_
#define TOOL_RUN_SUPPORT_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "d88/d88_reader.h"
#include "d88/disk_source.h"
#include "tool/entry_output.h"
#include "tool/image_reading.h"
#include "tool/options.h"

namespace d88unpack {

// The geometry the selected layout of `source` reads its image in, as a
// sector map, where the source fixes one (a plain image); all zero
// otherwise.
d88fs::Geometry layoutSectorMap(const d88::DiskSource& source);

// Reports the part of each -i item past the last of `imageCount` images;
// true when there was any.
bool reportMissingImages(const Options& options, int32_t imageCount, const Reporting& reporting);

// The -v line of image `number`, selected in `source` and read as `image`.
void listImage(const Options& options, const d88::DiskSource& source, int32_t number,
               const ImageReading::Image& image, const Reporting& reporting);

// What track slot 0 of the image selected in `source` holds, as `shown`
// shows it: its records and their sizes (kTrackRecords), or kNoRecords.
std::string firstTrackText(d88::DiskSource& source, const Encoding& shown);

// The name the messages give a recognised system (d88fs::recognisedSystem),
// as `shown` shows it, for kUnreadRecognised and kRecognised: in Japanese
// an ASCII name is followed by a space ("F-BASIC のディスク"), a Japanese
// one is not ("ブートプログラムのディスク").
std::string recognisedLabel(const std::string& system, const Encoding& shown);

// Reports an image that ImageReading did not read: no file system reads it
// (with what the disk shows), or the -f file system does not. True when it
// was selected and is so missing from the run.
bool reportNotRead(const Options& options, d88::DiskSource& source, int32_t number,
                   ImageReading::Result result, const Reporting& reporting);

// Reports image `number`, selected in `source`, when the file ends before
// its size or its track table reaches (d88::D88Reader::bytesLacking); true
// when it does.
bool reportCutShort(const d88::DiskSource& source, int32_t number, const Reporting& reporting);

// Reports what `reader`'s chain of images leaves at the end of the file: an
// image cut short inside its header (the cut-short message, as image
// imageCount() + 1), or bytes the chain does not read as an image (with
// their count). Returns 1 for a cut image, else 0; sets *reported when
// anything was reported.
int32_t reportTrailingBytes(const d88::D88Reader& reader, const Reporting& reporting,
                            bool* reported);

// Reports a container that changed while the run read it
// (d88::D88Reader::changedWhileOpen), naming `container` as given; true when
// it did.
bool reportChangedContainer(const d88::D88Reader& reader, const std::string& container,
                            const Reporting& reporting);

// The number of the last image that `options` select, 0 for none.
int32_t lastSelectedImage(const Options& options, int32_t images);

// Whether everything printed to `listing` has been written; a listing that
// could not be (a full disk, a reader that went away) is a failed run,
// reported here.
bool listingWritten(std::FILE* listing, const Reporting& reporting);

}  // namespace d88unpack

#endif  // TOOL_RUN_SUPPORT_H_
