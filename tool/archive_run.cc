#include "tool/archive_run.h"

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "d88/d88_source.h"
#include "d88/plain_image.h"
#include "tool/archive_reader.h"
#include "tool/container_run.h"
#include "tool/encoding.h"
#include "tool/entry_output.h"
#include "tool/messages.h"
#include "tool/operand_names.h"

namespace d88unpack {

namespace {

// The last component of a member's path: a member's name is data, and
// names nothing outside the directory it goes into.
std::string lastComponent(const std::string& path) {
  std::string name = path;
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The name of the one file inside a compressed file: its own name without
// the compression's extension ("disk.d88" of "games/disk.d88.gz").
std::string bareFileName(const std::string& archivePath) {
  std::string name = lastComponent(archivePath);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// Whether a directory of the name `name` is made: a name the system takes
// as it is, and no control bytes, which no directory of a disk's should
// have.
bool isSafeDirectoryName(const std::string& name) {
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return isSafeFileName(name);
}

// Formats `format` (a text of messages.h, converted by `shown`) with
// string arguments.
template <typename... Arguments>
void report(std::FILE* messages, const Encoding& shown, const char* format,
            const Arguments&... arguments) {
  std::fprintf(messages, shown.text(format).c_str(), arguments.c_str()...);
}

// Whether the file open in `reader` is a disk the run reads: a D88
// container, or a plain image of a known size.
bool isDisk(d88::D88Reader& reader) {
  return d88::isD88Container(reader) || !d88::plainGeometriesOfSize(reader.fileSize()).empty();
}

// Reports an archive's member that d88pack cannot take, and fails.
template <typename... Arguments>
bool refuse(std::FILE* messages, const Encoding& shown, const char* format,
            const Arguments&... arguments) {
  report(messages, shown, format, arguments...);
  return false;
}

// The disks of the archive at `path` (opened in `archive`) as d88pack's
// inputs, appended to *disks; false after a message for what it cannot
// take.
bool archiveDisks(const std::string& path, ArchiveReader& archive, const Encoding& shown,
                  std::FILE* messages, std::vector<PackInput>* disks) {
  const size_t before = disks->size();
  std::string previous;
  for (;;) {
    ArchiveReader::Member member;
    const ArchiveReader::Next next = archive.next(&member);
    if (next == ArchiveReader::Next::kEnd) break;
    if (next == ArchiveReader::Next::kDamaged) {
      return previous.empty()
                 ? refuse(messages, shown, kArchiveDamaged, path, archive.error())
                 : refuse(messages, shown, kArchiveDamagedAfter, path, previous, archive.error());
    }
    const std::string name = member.bare ? bareFileName(path) : lastComponent(member.path);
    const std::string label = path + "/" + name;
    previous = name;
    if (!member.regular) continue;
    if (member.encrypted) return refuse(messages, shown, kArchiveMemberEncrypted, label);
    std::FILE* stream = nullptr;
    int64_t size = 0;
    switch (archive.read(member, &stream, &size)) {
      case ArchiveReader::Data::kRead:
        break;
      case ArchiveReader::Data::kTooLarge:
        return refuse(messages, shown, kArchiveMemberTooLarge, label,
                      std::to_string(ArchiveReader::Limits().largest));
      case ArchiveReader::Data::kSizeDiffers:
        return refuse(messages, shown, kArchiveMemberSizeDiffers, label,
                      std::to_string(member.declaredSize));
      case ArchiveReader::Data::kDamaged:
        return refuse(messages, shown, kArchiveDamaged, label, archive.error());
      case ArchiveReader::Data::kNoTemporary:
        return refuse(messages, shown, kArchiveNoTemporary, label, archive.error());
    }
    if (stream == nullptr) continue;  // empty
    std::shared_ptr<std::FILE> held(stream, std::fclose);
    d88::D88Reader disk;
    if (!disk.openStream(reopenArchiveMember(stream)) || !isDisk(disk)) continue;
    PackInput input;
    input.path = label;
    input.member = held;
    disks->push_back(input);
    // More disks than images an output holds fail the plan all the same;
    // none past that is kept.
    if (disks->size() - before > static_cast<size_t>(d88::kMaxImages)) break;
  }
  if (disks->size() == before) return refuse(messages, shown, kArchiveNoDisk, path);
  return true;
}

}  // namespace

bool buildReadsArchives() { return true; }

bool expandArchiveInputs(PackOptions* options, const FileIdentity& output, const Encoding& shown,
                         std::FILE* messages) {
  if (options->geometry) return true;
  std::vector<PackInput> inputs;
  for (PackInput& input : options->inputs) {
    if (input.path.empty()) {
      inputs.push_back(input);
      continue;
    }
    // What is no file to read is the planner's to report.
    FileIdentity identity;
    d88::D88Reader reader;
    if (!reader.openStream(openContainer(input.path.c_str(), &identity)) ||
        d88::isD88Container(reader) ||
        !d88::plainGeometriesOfSize(reader.fileSize()).empty()) {
      inputs.push_back(input);
      continue;
    }
    ArchiveReader::Limits limits;
    limits.inMemory = 0;  // the disks of every archive wait for the output
    ArchiveReader archive(limits);
    if (!archive.open(input.path.c_str())) {
      inputs.push_back(input);
      continue;
    }
    if (identity.known && output.known && identity.device == output.device &&
        identity.inode == output.inode) {
      return refuse(messages, shown, kPackOutputIsInput, input.path);
    }
    if (!archiveDisks(input.path, archive, shown, messages, &inputs)) return false;
  }
  options->inputs = std::move(inputs);
  return true;
}

std::FILE* reopenArchiveMember(std::FILE* member) {
  const int descriptor = dup(fileno(member));
  if (descriptor < 0) return nullptr;
  std::FILE* const stream = lseek(descriptor, 0, SEEK_SET) == 0 ? fdopen(descriptor, "rb") : nullptr;
  if (stream == nullptr) close(descriptor);
  return stream;
}

bool runArchive(const Options& options, const FileIdentity& archive, OutputTree& outputs,
                std::set<std::string>* taken, std::FILE* listing, std::FILE* messages,
                int* status, TestTotals* totals) {
  ArchiveReader reader;
  if (!reader.open(options.container.c_str())) return false;
  // Names in UTF-8 for -u and -j, for the messages of -u; a converter that
  // cannot be had leaves them as stored (runContainer reports it).
  Cp932Converter converter;
  const bool converted = (options.utf8 || options.json || fileNamesAreConverted()) &&
                         converter.open();
  const Encoding utf8(&converter);
  const Encoding stored;
  const Encoding& shown = options.utf8 && converted ? utf8 : stored;
  const bool labelsInUtf8 = (options.utf8 || options.json) && converted;
  const bool namesInUtf8 = (options.utf8 || fileNamesAreConverted()) && converted;
  const bool createsDirectories = options.mode == Mode::kExtract || options.mode == Mode::kRaw;

  int result = 0;
  int32_t disks = 0;
  std::string previous;  // the last member's label, for a damaged header
  bool damaged = false;
  for (;;) {
    ArchiveReader::Member member;
    const ArchiveReader::Next next = reader.next(&member);
    if (next == ArchiveReader::Next::kEnd) break;
    if (next == ArchiveReader::Next::kDamaged) {
      if (previous.empty()) {
        report(messages, shown, kArchiveDamaged, options.container, reader.error());
      } else {
        report(messages, shown, kArchiveDamagedAfter, options.container, previous,
               reader.error());
      }
      damaged = true;
      break;
    }
    const std::string name =
        member.bare ? bareFileName(options.container) : lastComponent(member.path);
    // The name as the run shows it, and as its directory is named.
    const std::string nameInUtf8 = member.utf8 ? name : utf8.show(name).text;
    const std::string label =
        options.container + "/" + (labelsInUtf8 || member.utf8 ? nameInUtf8 : name);
    previous = labelsInUtf8 || member.utf8 ? nameInUtf8 : name;
    if (!member.regular) {
      // A directory is only where members are.
      if (options.verbose && !member.directory) {
        report(messages, shown, kArchiveMemberPassedOver, label);
      }
      continue;
    }
    if (member.encrypted) {
      report(messages, shown, kArchiveMemberEncrypted, label);
      result = worse(result, 2);
      continue;
    }
    std::FILE* stream = nullptr;
    int64_t size = 0;
    switch (reader.read(member, &stream, &size)) {
      case ArchiveReader::Data::kRead:
        break;
      case ArchiveReader::Data::kTooLarge:
        report(messages, shown, kArchiveMemberTooLarge, label,
               std::to_string(ArchiveReader::Limits().largest));
        result = worse(result, 2);
        continue;
      case ArchiveReader::Data::kSizeDiffers:
        report(messages, shown, kArchiveMemberSizeDiffers, label,
               std::to_string(member.declaredSize));
        result = worse(result, 2);
        continue;
      case ArchiveReader::Data::kDamaged:
        report(messages, shown, kArchiveDamaged, label, reader.error());
        damaged = true;
        break;
      case ArchiveReader::Data::kNoTemporary:
        report(messages, shown, kArchiveNoTemporary, label, reader.error());
        *status = 1;
        return true;
    }
    if (damaged) break;
    d88::D88Reader disk;
    if (stream == nullptr || !disk.openStream(stream) || !isDisk(disk)) {
      if (options.verbose) report(messages, shown, kArchiveMemberPassedOver, label);
      continue;
    }
    ++disks;
    // Each disk is run as -m runs an operand: its messages name it first,
    // and its directory is made only when something is written into it.
    Options one = options;
    one.container = label;
    one.many = true;
    if (createsDirectories) {
      const std::string stem = containerStem(namesInUtf8 ? nameInUtf8 : name);
      if (!isSafeDirectoryName(stem)) {
        report(messages, shown, "%s: ", label);
        std::fputs(shown.text(kUnsafeName).c_str(), messages);
        result = worse(result, 2);
        continue;
      }
      const std::string directory = uniqueName(stem, taken);
      one.outputDirectory = options.outputDirectory.empty()
                                ? directory
                                : options.outputDirectory + "/" + directory;
    }
    if (!options.json && !options.quiet && options.mode != Mode::kPipe) {
      report(listing, shown, kArchiveMemberLine, label);
    }
    result = worse(result, runContainer(disk, one, archive, outputs, listing, messages, totals));
  }
  if (!damaged && disks == 0) {
    report(messages, shown, kArchiveNoDisk, options.container);
  }
  *status = damaged || disks == 0 ? worse(result, 2) : result;
  return true;
}

}  // namespace d88unpack
