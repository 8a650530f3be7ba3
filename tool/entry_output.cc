/*
 * Reports what goes wrong while entries are output, and finds which disk records behind a file's
 * bytes were damaged. Damage is worked out in a chain: pages are touched, bytes are mapped back to
 * sectors, and bad sectors are counted once per record. The Reporting methods then print to one
 * message stream, each starting with the container prefix from begin() and passing texts through
 * the run's encoding.
 */
#include "tool/entry_output.h"

#include <set>
#include <utility>
#include <vector>

#include "d88/d88_reader.h"
#include "tool/messages.h"
#include "tool/platform.h"

namespace d88unpack {

bool isSafeFileName(const std::string& fileName) {
  return isSafeOutputName(fileName) && !systemRefusesName(fileName);
}

void lookAtEveryPage(const FileBytes& bytes) {
  // No page is smaller.
  constexpr size_t kPage = 4096;
  uint8_t seen = 0;
  for (const d88fs::BytePiece& piece : bytes.pieces) {
    if (piece.size == 0) continue;
    // The volatile read keeps the compiler from dropping a load whose value is otherwise unused;
    // touching the page is the whole purpose.
    const auto at = [&](size_t offset) {
      return *static_cast<const volatile uint8_t*>(piece.bytes + offset);
    };
    for (size_t offset = 0; offset < piece.size; offset += kPage) {
      seen = static_cast<uint8_t>(seen | at(offset));
    }
    // A piece need not start on a page boundary, so the steps can miss its last page. With 5000
    // bytes starting 4000 into a page, the loop reads page offsets 4000 and 8096, while the last
    // byte lies at 8999, in a third page.
    seen = static_cast<uint8_t>(seen | at(piece.size - 1));
  }
  (void)seen;
}

std::vector<d88fs::VolumeSector> sectorsOfBytes(const d88fs::Volume& volume,
                                                const FileBytes& bytes) {
  // Must come before lostInPlace() below, which can only tell of pages whose loss a read has
  // brought to light.
  lookAtEveryPage(bytes);
  std::vector<d88fs::VolumeSector> sectors;
  for (const d88fs::BytePiece& piece : bytes.pieces) {
    const size_t before = sectors.size();
    volume.sectorsOf(piece, &sectors);
    if (!d88::lostInPlace(piece.bytes, piece.size)) continue;
    // The answer covers the piece as a whole, so every sector just appended for it is marked, but
    // none from earlier pieces.
    for (size_t k = before; k < sectors.size(); ++k) sectors[k].loaded = false;
  }
  return sectors;
}

RecordDamage recordDamage(const d88fs::Volume& volume, const FileBytes& bytes) {
  const std::vector<d88fs::VolumeSector> sectors = sectorsOfBytes(volume, bytes);
  RecordDamage damage;
  std::set<std::pair<int32_t, int32_t>> counted;
  for (const d88fs::VolumeSector& sector : sectors) {
    if (sector.loaded && !sector.readError) continue;
    // Only damaged sectors reach the set, so an intact one never hides a later damaged one of the
    // same record. The first damaged one decides which count goes up.
    if (!counted.insert({sector.place.track, sector.place.record}).second) continue;
    ++(sector.loaded ? damage.readErrors : damage.missing);
  }
  return damage;
}

void Reporting::entry(const DirectoryEntry& entry, const char* message) const {
  named(shown.pathOf(entry).text, message);
}

void Reporting::begin() const {
  if (container.empty()) return;
  std::fputs(container.c_str(), messages);
  std::fputs(": ", messages);
}

void Reporting::named(const std::string& name, const char* message) const {
  begin();
  std::fputs(name.c_str(), messages);
  std::fputs(": ", messages);
  std::fputs(shown.text(message).c_str(), messages);
}

void Reporting::text(const char* message) const {
  begin();
  std::fputs(shown.text(message).c_str(), messages);
}

void Reporting::withArgument(const char* format, const std::string& argument) const {
  begin();
  std::fprintf(messages, shown.text(format).c_str(), argument.c_str());
}

void Reporting::writeFailure(const std::string& path) const {
  if (!namesFailures) {
    text(kWriteFailure);
    return;
  }
  // Fetched before anything is printed, as output calls may replace the system's last error.
  const std::string reason = failureReason();
  begin();
  std::fprintf(messages, shown.text(kWriteFailureNamed).c_str(), path.c_str(), reason.c_str());
}

void Reporting::directoryFailure(const std::string& path) const {
  if (!namesFailures) {
    withArgument(kDirectoryFailure, path);
    return;
  }
  const std::string reason = failureReason();
  begin();
  std::fprintf(messages, shown.text(kDirectoryFailureNamed).c_str(), path.c_str(),
               reason.c_str());
}

void Reporting::damagedRecords(const DirectoryEntry& entry, const RecordDamage& damage) const {
  begin();
  std::fprintf(messages, shown.text(kDamagedRecords).c_str(), shown.pathOf(entry).text.c_str(),
               static_cast<int>(damage.missing), static_cast<int>(damage.readErrors));
}

void Reporting::unreadSector(const std::string& name, int32_t image,
                             const SectorPlace& place) const {
  begin();
  std::fprintf(messages, shown.text(kUnreadSector).c_str(), name.c_str(),
               static_cast<int>(image), static_cast<int>(place.track),
               static_cast<int>(place.record));
}

}  // namespace d88unpack
