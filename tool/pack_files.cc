#include "tool/pack_files.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "d88/d88_reader.h"
#include "d88/d88_source.h"
#include "d88fs/file_system_writer.h"
#include "d88fs/file_systems.h"
#include "d88fs/held_image.h"
#include "tool/container_run.h"
#include "tool/encoding.h"
#include "tool/host_file.h"
#include "tool/host_text.h"
#include "tool/messages.h"
#include "tool/name_pattern.h"
#include "tool/options.h"
#include "tool/output_tree.h"
#include "tool/pack_held.h"
#include "tool/pack_name.h"
#include "tool/pack_plan.h"
#include "tool/pack_run.h"
#include "tool/platform.h"
#include "tool/terminal_language.h"

namespace d88unpack {

namespace {

// No floppy disk holds more: a larger host file cannot be written.
constexpr int64_t kMostFileBytes = int64_t{16} << 20;

class DiskRun {
 public:
  // `shown` shows messages, `listed` the -v lines.
  DiskRun(const PackOptions& options, Cp932Converter& converter, const Encoding& shown,
          const Encoding& listed, std::FILE* listing, std::FILE* messages)
      : options_(options), converter_(converter), shown_(shown), listed_(listed),
        listing_(listing), messages_(messages), container_(options.inputs[0].path) {}

  int run() {
    // The container is opened once: the image held, the file system found
    // and checked, and every image planned and copied, from the same reader.
    auto reader = std::make_shared<d88::D88Reader>();
    auto held = std::make_shared<d88fs::HeldImage>();
    if (!load(*reader, held.get())) return 1;
    std::unique_ptr<d88fs::FileSystemWriter> writer =
        d88fs::openFileSystemWriter(system_, *held);
    if (writer == nullptr) {
      report(kPackNoWriter);
      return 1;
    }
    int status = 0;
    // The boot program first: on a fresh disk it takes the first clusters.
    if (options_.boot && !writeBoot(*writer)) return 1;
    for (const std::string& directory : options_.directories) {
      if (!makeDirectory(*writer, directory)) return 1;
    }
    if (options_.deleting) {
      if (!deleteFiles(*writer, &status)) return status;
    } else {
      for (size_t i = 1; i < options_.inputs.size(); ++i) {
        if (!writeFile(*writer, options_.inputs[i].path)) return 1;
      }
    }
    // The container again as a whole: every image copied as it is, this
    // one as it is held now.
    PackOptions copy = options_;
    copy.inputs.resize(1);
    copy.output = container_;
    std::vector<PlannedImage> images;
    if (!planOpenContainer(copy, 0, reader, &converter_, shown_, messages_, &images)) return 1;
    PlannedImage& image = images[static_cast<size_t>(options_.image - 1)];
    image.from = PlannedImage::From::kHeld;
    image.tracks = heldTrackSizes(*held);
    // A track of no records reads as one only where it ends the file.
    if (options_.image < static_cast<int32_t>(images.size())) {
      for (d88::TrackSize& track : image.tracks) track.empty = false;
    }
    image.bytes = d88::imageBytes(image.tracks);
    image.held = held;
    if (!writeContainer(container_, false, copy, images, shown_, messages_)) return 1;
    for (const std::string& line : lines_) std::fputs(line.c_str(), listing_);
    return std::fflush(listing_) == 0 && !std::ferror(listing_) ? status : 1;
  }

 private:
  // The -v line of `format` with `first` and the disk's name `name`, kept
  // until the container is in place.
  void note(const char* format, const std::string& first, const std::string& name = "") {
    if (!options_.verbose) return;
    const std::string text = listed_.text(format);
    const std::string shown = listed_.show(name).text;
    std::vector<char> line(text.size() + first.size() + shown.size() + 1);
    std::snprintf(line.data(), line.size(), text.c_str(), first.c_str(), shown.c_str());
    lines_.emplace_back(line.data());
  }

  // `format` with the container and the image number.
  void report(const char* format) {
    std::fprintf(messages_, shown_.text(format).c_str(), container_.c_str(),
                 static_cast<int>(options_.image));
  }

  // Opens the container in `reader`, holds the image, and finds the name
  // of the file system that reads it; false, reported, when it cannot be
  // written.
  bool load(d88::D88Reader& reader, d88fs::HeldImage* held) {
    FileIdentity identity;
    PackInput input;
    input.path = container_;
    // A disk's container is small: seen where the system holds it, its
    // bytes read once for every pass of the run.
    reader.allowInPlace(true);
    if (!openPackInput(input, &reader, &identity, shown_, messages_)) return false;
    if (!d88::isD88Container(reader)) {
      std::fprintf(messages_, shown_.text(kPackPlainRefused).c_str(), container_.c_str(),
                   container_.c_str());
      return false;
    }
    d88::D88Source source(reader);
    if (options_.image > source.imageCount()) {
      report(kPackNoImage);
      return false;
    }
    if (!source.selectImage(options_.image - 1)) {
      std::fprintf(messages_, shown_.text(kPackUnreadable).c_str(), container_.c_str());
      return false;
    }
    // The check reads the disk as d88unpack -t does, and so as its file
    // system reads it: the bids name that system, and only where the check
    // is not made (--force) or fails is the image read apart from it, to
    // tell a disk no file system reads from a damaged one. It comes before
    // the image is held, whose memory then takes the check's again.
    const char* refused = nullptr;
    bool checked = true;
    d88fs::FileSystems systems;
    if (source.writeProtect() == d88::kWriteProtected && !options_.force) {
      refused = kPackProtected;
    } else if (!options_.fileSystem.empty()) {
      system_ = options_.fileSystem;
    } else {
      const d88fs::Detection detection = systems.detect(source);
      if (detection.chosen == nullptr || detection.unread) {
        refused = kPackNoWriter;
      } else {
        system_ = detection.chosen->name();
      }
    }
    if (refused == nullptr && !options_.force) checked = !damaged(reader, identity);
    // An image that cannot be held is reported before any other refusal.
    // Held, it holds no more than the file: a copy larger than that holds
    // records that several slots share, as packing the container refuses.
    const d88fs::Holding holding =
        source.selectImage(options_.image - 1)
            ? d88fs::holdImage(source, std::max<int64_t>(reader.fileSize(), 0), held)
            : d88fs::Holding::kCutShort;
    if (holding == d88fs::Holding::kOverBudget) {
      report(kPackSharedRecords);
      return false;
    }
    if (holding != d88fs::Holding::kHeld) {
      std::fprintf(messages_, shown_.text(kPackUnreadable).c_str(), container_.c_str());
      return false;
    }
    if (refused == nullptr && (!checked || options_.force) &&
        (!source.selectImage(options_.image - 1) || !readsAs(systems, source))) {
      refused = kPackNoWriter;
    }
    if (refused == nullptr && !checked) refused = kPackDamaged;
    if (refused != nullptr) {
      report(refused);
      return false;
    }
    return true;
  }

  // Whether the file system the run writes reads the image selected in
  // `source`, as -f (or detection) chooses it.
  bool readsAs(d88fs::FileSystems& systems, d88::DiskSource& source) {
    d88fs::ReadingPolicy policy;
    if (!options_.fileSystem.empty()) {
      policy.kind = d88fs::ReadingPolicy::Kind::kForced;
      policy.fileSystem = options_.fileSystem;
    }
    const d88fs::Reading reading = systems.read(source, policy);
    return reading.result == d88fs::Reading::Result::kRead && reading.system->name() == system_;
  }

  // Deletes the files and empty directories every NAME matches, as
  // d88unpack matches NAMEs to paths ("DIR/NAME" in a FAT subdirectory); a
  // NAME that matches none, and a directory that is not empty (kept), are
  // reported and make the status 2. False, with the status, when nothing
  // was deleted: the container is then not written again.
  bool deleteFiles(d88fs::FileSystemWriter& writer, int* status) {
    bool deleted = false;
    for (size_t i = 1; i < options_.inputs.size(); ++i) {
      const std::string& given = options_.inputs[i].path;
      const std::string pattern = inShiftJis(given);
      bool matched = false;
      for (const std::string& name : writer.names()) {
        if (!matchesNamePattern(pattern, name, false)) continue;
        switch (writer.remove(name)) {
          case d88fs::Removal::kRemoved:
            matched = deleted = true;
            note(kPackDeleted, listed_.show(name).text);
            break;
          case d88fs::Removal::kNotEmpty:
            matched = true;
            std::fprintf(messages_, shown_.text(kPackDirectoryNotEmpty).c_str(),
                         shown_.show(name).text.c_str());
            *status = 2;
            break;
          case d88fs::Removal::kMissing:
            break;
        }
      }
      if (!matched) {
        std::fprintf(messages_, shown_.text(kNoMatch).c_str(), given.c_str());
        *status = 2;
      }
    }
    return deleted;
  }

  // Whether d88unpack -t finds the image damaged (its listing and messages
  // dropped), as a disk whose file system is damaged is not written.
  bool damaged(d88::D88Reader& reader, const FileIdentity& identity) {
    Options test;
    test.mode = Mode::kTest;
    test.container = container_;
    test.images.push_back({options_.image, options_.image, std::to_string(options_.image)});
    test.fileSystem = options_.fileSystem;
    test.recursive = true;
#ifdef _WIN32
    std::FILE* const nowhere = std::fopen("NUL", "w");
#else
    std::FILE* const nowhere = std::fopen("/dev/null", "w");
#endif
    if (nowhere == nullptr) return false;
    SystemOutputTree outputs;  // -t makes nothing
    const int status = runContainer(reader, test, identity, outputs, nowhere, nowhere);
    std::fclose(nowhere);
    return status == 2;
  }

  // The disk name of host file `path`: --as, or its own name, in Shift_JIS.
  std::string hostName(const std::string& path) {
    return inShiftJis(options_.as ? *options_.as : hostBaseName(path));
  }

  // A name of the command line in the disks' Shift_JIS.
  std::string inShiftJis(const std::string& given) {
    std::string converted;
    if (options_.utf8) return utf8ToShiftJis(converter_, given);
    // Windows: the command line and file names arrive as UTF-8.
    if (toCodePage932(given, &converted)) return converted;
    return given;
  }

  // Reads host file `path` into `file`'s bytes and time, its text made the
  // machine's under -a --ascii; false, reported, when it cannot be read.
  bool readFile(const d88fs::FileSystemWriter& writer, const std::string& path,
                d88fs::NewFile* file) {
    HostFile host;
    if (!readHostFile(path, kMostFileBytes, &host)) {
      const std::string reason = host.bytes.size() > kMostFileBytes ? "too large" : failureReason();
      std::fprintf(messages_, shown_.text(kOpenFailureNamed).c_str(), path.c_str(),
                   reason.c_str());
      return false;
    }
    file->bytes = std::move(host.bytes);
    if (options_.convertText && options_.kind == d88fs::FileKind::kAscii) {
      if (options_.utf8) {
        const std::string text(file->bytes.begin(), file->bytes.end());
        const std::string converted = utf8ToShiftJis(converter_, text, true);
        file->bytes.assign(converted.begin(), converted.end());
      }
      file->bytes = machineText(file->bytes, writer.lineEnd());
    }
    file->kind = options_.kind;
    file->load = options_.load;
    file->exec = options_.exec;
    file->time = options_.time ? *options_.time : host.modified;
    return true;
  }

  // The boot program --boot names: its name the host file's stem, as the
  // system shortens it.
  bool writeBoot(d88fs::FileSystemWriter& writer) {
    const std::string& path = *options_.boot;
    d88fs::NewFile file;
    if (!readFile(writer, path, &file)) return false;
    const std::string base = inShiftJis(hostBaseName(path));
    if (!writer.diskName(base.substr(0, base.rfind('.')), true, &file.name)) file.name = "BOOT";
    file.kind = d88fs::FileKind::kBinary;
    const d88fs::WriteOutcome outcome = writer.writeBoot(file);
    switch (outcome.result) {
      case d88fs::WriteOutcome::Result::kNoBoot:
        report(kPackNoBoot);
        return false;
      case d88fs::WriteOutcome::Result::kTooLarge:
        std::fprintf(messages_, shown_.text(kPackBootTooLarge).c_str(), path.c_str(),
                     std::to_string(outcome.mostBytes).c_str());
        return false;
      default:
        if (!reported(outcome, path, file.name)) return false;
        note(kPackWrittenAs, path, file.name);
        return true;
    }
  }

  bool makeDirectory(d88fs::FileSystemWriter& writer, const std::string& given) {
    const std::string wanted = inShiftJis(given);
    std::string name;
    if (!writer.diskName(wanted, false, &name)) {
      std::fprintf(messages_, shown_.text(kPackBadName).c_str(), given.c_str(),
                   shown_.show(wanted).text.c_str());
      return false;
    }
    d88fs::StoredTime time = options_.time ? *options_.time : currentTime();
    const d88fs::WriteOutcome outcome = writer.makeDirectory(name, time);
    if (!reported(outcome, given, name)) return false;
    if (outcome.result == d88fs::WriteOutcome::Result::kWritten) {
      note(kPackDirectoryMade, given, name);
    }
    return true;
  }

  bool writeFile(d88fs::FileSystemWriter& writer, const std::string& path) {
    d88fs::NewFile file;
    if (!readFile(writer, path, &file)) return false;
    const std::string wanted = hostName(path);
    if (!writer.diskName(wanted, options_.shorten, &file.name)) {
      std::fprintf(messages_, shown_.text(kPackBadName).c_str(), path.c_str(),
                   shown_.show(wanted).text.c_str());
      return false;
    }
    const d88fs::WriteOutcome outcome = writer.write(file, options_.keepExisting);
    if (!reported(outcome, path, file.name)) return false;
    note(outcome.result == d88fs::WriteOutcome::Result::kReplaced ? kPackReplaced
         : outcome.result == d88fs::WriteOutcome::Result::kKept   ? kPackKeptExisting
                                                                  : kPackWrittenAs,
         path, file.name);
    return true;
  }

  // Whether `outcome` of writing host file `path` as `name` lets the run go
  // on; reported where it says more than that the file is written.
  bool reported(const d88fs::WriteOutcome& outcome, const std::string& path,
                const std::string& name) {
    switch (outcome.result) {
      case d88fs::WriteOutcome::Result::kWritten:
      case d88fs::WriteOutcome::Result::kReplaced:
        return true;
      case d88fs::WriteOutcome::Result::kKept:
        std::fprintf(messages_, "%s: %s", shown_.show(name).text.c_str(),
                     shown_.text(kKept).c_str());
        return true;
      case d88fs::WriteOutcome::Result::kNoRoom:
        std::fprintf(messages_, shown_.text(kPackNoRoom).c_str(), path.c_str(),
                     std::to_string(outcome.neededBytes).c_str(),
                     std::to_string(outcome.freeBytes).c_str());
        return false;
      case d88fs::WriteOutcome::Result::kTooLarge:
        std::fprintf(messages_, shown_.text(kPackTooLargeForFile).c_str(), path.c_str(),
                     std::to_string(outcome.mostBytes).c_str());
        return false;
      case d88fs::WriteOutcome::Result::kNoDirectory: {
        const size_t slash = name.rfind('/');
        const std::string directory = slash == std::string::npos ? name : name.substr(0, slash);
        std::fprintf(messages_, shown_.text(kPackNoDiskDirectory).c_str(), path.c_str(),
                     shown_.show(directory).text.c_str());
        return false;
      }
      case d88fs::WriteOutcome::Result::kNameTaken:
        std::fprintf(messages_, shown_.text(kPackNameTaken).c_str(), path.c_str(),
                     shown_.show(name).text.c_str());
        return false;
      case d88fs::WriteOutcome::Result::kNoBoot:
      case d88fs::WriteOutcome::Result::kNoEntry:
        break;
    }
    std::fprintf(messages_, shown_.text(kPackDirectoryFull).c_str(), path.c_str());
    return false;
  }

  const PackOptions& options_;
  Cp932Converter& converter_;
  const Encoding& shown_;
  const Encoding& listed_;
  std::FILE* listing_;
  std::FILE* messages_;
  const std::string container_;
  std::string system_;
  std::vector<std::string> lines_;  // -v's, in order
};

}  // namespace

int runPackFiles(const PackOptions& options, std::FILE* listing, std::FILE* messages) {
  keepFreedMemory();
  Cp932Converter converter;
  const TerminalLocale locale = terminalLocale();
  if (options.utf8 && !converter.open()) {
    const bool english = speaksEnglish(messages, options.language, locale);
    std::fputs(english ? Encoding().inEnglish(true).text(kNoConverterUtf8).c_str()
                       : kNoConverterUtf8,
               messages);
    return 1;
  }
  // As for any run: -u and --lang, and a terminal's locale.
  const Encoding messagesShown =
      shownOn(messages, options.utf8, options.language, locale, &converter);
  const Encoding listingShown =
      shownOn(listing, options.utf8, options.language, locale, &converter);
  return DiskRun(options, converter, messagesShown, listingShown, listing, messages).run();
}

}  // namespace d88unpack
