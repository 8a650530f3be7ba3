#include "tool/pack_plan.h"

#include <algorithm>
#include <ctime>
#include <cstring>
#include <memory>
#include <vector>

#include "d88/d88_source.h"
#include "d88/plain_image.h"
#include "d88fs/file_systems.h"
#include "tool/archive_run.h"
#include "tool/messages.h"
#include "tool/pack_held.h"
#include "tool/pack_name.h"

namespace d88unpack {

namespace {

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

// The media a disk of `geometry` is: 2HD where a track holds more than
// 6,000 bytes (the 8-inch and 1.2 MB disks' 8,192 and more against a 2D or
// 2DD disk's 4,096 to 5,120), else 2D up to 42 cylinders (40 and a spare
// or two) and 2DD above.
uint8_t mediaOfGeometry(const d88::PlainGeometry& geometry) {
  if (int64_t{geometry.sectors} * geometry.sectorSize() > 6000) return d88::kMedia2HD;
  return geometry.cylinders <= 42 ? d88::kMedia2D : d88::kMedia2DD;
}

// The tracks of a disk of `geometry`: each cylinder's heads in the slots
// 2c + h, every track of S records of one size.
d88::TrackSizes tracksOfGeometry(const d88::PlainGeometry& geometry) {
  d88::TrackSizes tracks{};
  for (int32_t c = 0; c < geometry.cylinders; ++c) {
    for (int32_t h = 0; h < geometry.heads; ++h) {
      tracks[static_cast<size_t>(2 * c + h)] = {
          geometry.sectors, int64_t{geometry.sectors} * geometry.sectorSize()};
    }
  }
  return tracks;
}

class Planner {
 public:
  Planner(const PackOptions& options, const FileIdentity& output, Cp932Converter* converter,
          const Encoding& shown, std::FILE* messages, std::vector<PlannedImage>* images)
      : options_(options), output_(output), converter_(converter), shown_(shown),
        messages_(messages), images_(images) {}

  // The images of the container open in `reader`, each keeping it.
  bool openContainer(size_t input, const std::shared_ptr<d88::D88Reader>& reader) {
    const size_t first = images_->size();
    if (!container(input, *reader)) return false;
    for (size_t i = first; i < images_->size(); ++i) (*images_)[i].opened = reader;
    return true;
  }

  bool run() {
    for (size_t i = 0; i < options_.inputs.size(); ++i) {
      const PackInput& input = options_.inputs[i];
      const bool planned = input.blank    ? blank(i, *input.blank)
                           : input.format ? formatted(i, *input.format)
                                          : file(i);
      if (!planned) return false;
    }
    return true;
  }

 private:
  void report(const char* format, const std::string& argument) {
    std::fprintf(messages_, shown_.text(format).c_str(), argument.c_str());
  }

  // Whether a container takes no more images; reported when it does not.
  bool full() {
    if (images_->size() < static_cast<size_t>(d88::kMaxImages)) return false;
    std::fprintf(messages_, shown_.text(kPackTooManyImages).c_str(),
                 static_cast<int>(d88::kMaxImages));
    return true;
  }

  // Adds `image`; false, reported, when it is the 65th.
  bool add(const PlannedImage& image) {
    if (full()) return false;
    images_->push_back(image);
    return true;
  }

  // The name field from `name` as the command line or a file name gives it.
  void setName(const std::string& given, d88::ImageFields* fields) {
    std::string stored = given;
    std::string converted;
    if (options_.utf8) {
      stored = utf8ToShiftJis(*converter_, given);
    } else if (toCodePage932(given, &converted)) {
      // Windows: the command line and file names arrive as UTF-8.
      stored = converted;
    }
    bool cut = false;
    stored = cutToNameField(stored, &cut);
    if (cut) report(kPackNameCut, given);
    fields->name.fill(0);
    std::memcpy(fields->name.data(), stored.data(), stored.size());
  }

  // The fields of a plain or blank image: the options', or the geometry's.
  d88::ImageFields plainFields(const d88::PlainGeometry& geometry, const std::string& name) {
    d88::ImageFields fields;
    setName(options_.name ? *options_.name : name, &fields);
    fields.writeProtect = options_.protect ? d88::kWriteProtected : 0;
    fields.mediaType = options_.media ? *options_.media : mediaOfGeometry(geometry);
    return fields;
  }

  bool blank(size_t input, const d88::PlainGeometry& geometry) {
    PlannedImage image;
    image.from = PlannedImage::From::kBlank;
    image.input = input;
    image.geometry = geometry;
    image.fields = plainFields(geometry, "");
    image.tracks = tracksOfGeometry(geometry);
    image.bytes = d88::imageBytes(image.tracks);
    return add(image);
  }

  // A freshly formatted disk, held whole; its FAT serial number from the
  // time of the run, as formatters make one.
  bool formatted(size_t input, d88fs::DiskFormat format) {
    const uint32_t serial = static_cast<uint32_t>(std::time(nullptr)) * 2654435761u;
    auto disk = std::make_shared<d88fs::FormattedDisk>(d88fs::formatDisk(format, serial));
    PlannedImage image;
    image.from = PlannedImage::From::kHeld;
    image.input = input;
    image.geometry = disk->geometry;
    image.fields = plainFields(disk->geometry, "");
    if (!options_.media) image.fields.mediaType = disk->media;
    image.tracks = heldTrackSizes(disk->image);
    image.bytes = d88::imageBytes(image.tracks);
    image.held = std::shared_ptr<const d88fs::HeldImage>(disk, &disk->image);
    return add(image);
  }

  bool file(size_t input) {
    const std::string& path = options_.inputs[input].path;
    d88::D88Reader reader;
    FileIdentity identity;
    if (!openPackInput(options_.inputs[input], &reader, &identity, shown_, messages_)) {
      return false;
    }
    if (sameFile(identity, output_)) {
      report(kPackOutputIsInput, path);
      return false;
    }
    return d88::isD88Container(reader) ? container(input, reader) : plain(input, reader);
  }

  bool container(size_t input, d88::D88Reader& reader) {
    const std::string& path = options_.inputs[input].path;
    std::vector<d88::RecordHeader> headers;
    d88::D88Source source(reader);
    for (int32_t index = 0; index < reader.imageCount(); ++index) {
      if (full()) return false;  // before its tracks are walked
      if (!reader.selectImage(index)) {
        report(kPackUnreadable, path);
        return false;
      }
      PlannedImage image;
      image.from = PlannedImage::From::kD88;
      image.input = input;
      image.image = index;
      image.inputSize = reader.fileSize();
      // What the image's size or its table reaches past the file, or what
      // its records' data lacks, whichever is more.
      const int64_t reaching = reader.bytesLacking();
      int64_t lacking = 0;
      // The records' bytes walked so far: a copy holds them once per slot
      // that walks them, so an image whose slots share records (a crafted
      // container) would copy to more than the file; it is refused as soon
      // as its walk outgrows the file, before it costs more.
      int64_t walked = 0;
      for (int32_t slot = 0; slot < d88::kTrackSlots; ++slot) {
        const int32_t count = source.trackHeaders(slot, &headers);
        d88::TrackSize& track = image.tracks[static_cast<size_t>(slot)];
        track.records = count;
        track.empty = count == 0 && source.hasTrack(slot);
        for (int32_t k = 0; k < count; ++k) {
          const d88::RecordHeader& header = headers[static_cast<size_t>(k)];
          track.dataBytes += header.dataSize;
          lacking += header.dataSize - header.dataAvailable;
          walked += d88::kSectorHeaderSize + header.dataAvailable;
        }
        if (walked > std::max<int64_t>(reader.fileSize(), 0)) {
          std::fprintf(messages_, shown_.text(kPackSharedRecords).c_str(), path.c_str(),
                       static_cast<int>(index + 1));
          return false;
        }
        if (count > 0 && image.geometry.sectors == 0) {
          image.geometry.sectors = count;
          image.geometry.sizeCode = headers[0].n;
        }
        if (count > 0) {
          image.geometry.cylinders = slot / 2 + 1;
          if (slot % 2 == 1) image.geometry.heads = 2;
        }
      }
      image.geometry.heads = std::max(image.geometry.heads, 1);
      lacking = std::max(lacking, reaching);
      if (lacking > 0) {
        std::fprintf(messages_, shown_.text(kPackInputCutShort).c_str(), path.c_str(),
                     static_cast<int>(index + 1), std::to_string(lacking).c_str());
        return false;
      }
      image.bytes = d88::imageBytes(image.tracks);
      if (image.bytes < 0) {
        std::fprintf(messages_, shown_.text(kPackTooLarge).c_str(), path.c_str(),
                     static_cast<int>(index + 1));
        return false;
      }
      std::memcpy(image.fields.name.data(), reader.nameField(), image.fields.name.size());
      if (options_.name) setName(*options_.name, &image.fields);
      image.fields.writeProtect = options_.protect
                                      ? d88::kWriteProtected
                                      : static_cast<uint8_t>(reader.writeProtect());
      image.fields.mediaType =
          options_.media ? *options_.media : static_cast<uint8_t>(reader.mediaType());
      if (!add(image)) return false;
    }
    return true;
  }

  bool plain(size_t input, d88::D88Reader& reader) {
    const std::string& path = options_.inputs[input].path;
    const int64_t size = reader.fileSize();
    PlannedImage image;
    image.from = PlannedImage::From::kPlain;
    image.input = input;
    image.inputSize = size;
    if (options_.geometry) {
      const d88::PlainGeometry& geometry = *options_.geometry;
      if (size < geometry.bytes() && !options_.pad) {
        std::fprintf(messages_, shown_.text(kPackCutShort).c_str(), path.c_str(),
                     geometry.text().c_str(), std::to_string(geometry.bytes() - size).c_str());
        return false;
      }
      if (size > geometry.bytes()) {
        std::fprintf(messages_, shown_.text(kPackTooLong).c_str(), path.c_str(),
                     geometry.text().c_str(), std::to_string(size - geometry.bytes()).c_str());
        return false;
      }
      image.geometry = geometry;
    } else {
      std::vector<d88::PlainGeometry> layouts = d88::plainGeometriesOfSize(size);
      if (layouts.empty()) {
        report(kNotDiskImage, path);
        return false;
      }
      // Where the size fits several geometries, the one d88unpack reads it
      // in: the file systems' bids choose, the first of the table without.
      d88::PlainImage source(reader, std::move(layouts));
      if (source.layoutCount() > 1 && source.selectImage(0)) {
        d88fs::FileSystems().detect(source);
      }
      image.geometry = source.geometry();
    }
    image.fields = plainFields(image.geometry, fileStem(path));
    image.tracks = tracksOfGeometry(image.geometry);
    image.bytes = d88::imageBytes(image.tracks);
    return add(image);
  }

  const PackOptions& options_;
  const FileIdentity& output_;
  Cp932Converter* converter_;
  const Encoding& shown_;
  std::FILE* messages_;
  std::vector<PlannedImage>* images_;
};

}  // namespace

bool openPackInput(const PackInput& input, d88::D88Reader* reader, FileIdentity* identity,
                   const Encoding& shown, std::FILE* messages) {
  const std::string& path = input.path;
  std::FILE* const stream = input.member ? reopenArchiveMember(input.member.get())
                                         : openContainer(path.c_str(), identity);
  std::string reason = stream == nullptr ? failureReason() : "";
  const bool seekable = stream == nullptr || isSeekable(stream);
  if (stream != nullptr && !seekable) {
    std::fclose(stream);
    reason = "not seekable";
  } else if (reader->openStream(stream)) {
    return true;
  }
  if (reason.empty()) reason = failureReason();
  std::fprintf(messages, shown.text(kOpenFailureNamed).c_str(), path.c_str(), reason.c_str());
  return false;
}

bool planOpenContainer(const PackOptions& options, size_t input,
                       const std::shared_ptr<d88::D88Reader>& reader, Cp932Converter* converter,
                       const Encoding& shown, std::FILE* messages,
                       std::vector<PlannedImage>* images) {
  const FileIdentity none;
  return Planner(options, none, converter, shown, messages, images)
      .openContainer(input, reader);
}

bool planImages(const PackOptions& options, const FileIdentity& output,
                Cp932Converter* converter, const Encoding& shown, std::FILE* messages,
                std::vector<PlannedImage>* images) {
  if (!Planner(options, output, converter, shown, messages, images).run()) return false;
  // A track of no records reads as one only where it ends the file
  // (d88_writer.h): in the last image; before it, no track.
  for (size_t i = 0; i + 1 < images->size(); ++i) {
    for (d88::TrackSize& track : (*images)[i].tracks) track.empty = false;
  }
  return true;
}

}  // namespace d88unpack
