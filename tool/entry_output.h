// What a mode does with the entries that a run walks: the run (files
// created), -l (listing only), -t (damage reported), -p (bytes on standard
// output). A run hands every selected entry of every selected image, in
// order, to one output.
#ifndef TOOL_ENTRY_OUTPUT_H_
#define TOOL_ENTRY_OUTPUT_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tool/directory_entry.h"
#include "tool/encoding.h"
#include "tool/listing.h"
#include "d88fs/volume.h"

namespace d88unpack {

using d88fs::FileBytes;
using d88fs::SectorPlace;

class EntryOutput {
 public:
  virtual ~EntryOutput() = default;

  // Before the first image. False when the run cannot start; the message has
  // then been printed.
  virtual bool start() { return true; }

  // Image `number` (from 1) has just been loaded as `volume`. False after a
  // failure that ends the run, its message printed.
  virtual bool beginImage(int32_t number, const d88fs::Volume& volume) = 0;

  // One selected entry in use of the image begun last, loaded as `volume`.
  // False after a failure that ends the run, its message printed.
  virtual bool entry(const d88fs::Volume& volume, const DirectoryEntry& entry) = 0;

  // -r: the walk goes into the subdirectory `entry` (handed to entry()
  // before when selected) and comes out of it again. False after a failure
  // that ends the run, its message printed.
  virtual bool enterDirectory(const DirectoryEntry& entry) {
    (void)entry;
    return true;
  }
  virtual void leaveDirectory() {}

  // -r: the subdirectory `entry` ends early: its chain is broken or loops,
  // it comes back to a directory being walked, or it lies too deep. Reported
  // with the broken-chain message.
  virtual void brokenDirectory(const DirectoryEntry& entry) = 0;

  // After the last image; `unreadImages` of the selected ones no file
  // system read, `cutShortImages` the file ends too soon for.
  virtual void end(int32_t unreadImages, int32_t cutShortImages) {
    (void)unreadImages;
    (void)cutShortImages;
  }

  // Whether damage was found that makes the run's status 2.
  virtual bool foundDamage() const { return false; }
};

// Reads a byte of every page of `bytes`: where they are the container's
// seen in place and it has been cut short since, a page it lost reads as
// zeros from now on and counts as lost (d88::lostInPlace), where the
// system's write of it would fail. Before a file's bytes are written.
void lookAtEveryPage(const FileBytes& bytes);

// The sectors the bytes of `bytes`, a file's or directory's bytes of
// `volume`, come from (d88fs::Volume::sectorsOf), piece by piece, every page
// of them looked at first (lookAtEveryPage). A sector whose bytes, seen in
// place, the container had lost by then (d88::lostInPlace: it was cut short
// meanwhile) counts as not loaded: what was read there is zeros. Asked
// after the bytes were written, it tells whether the bytes written were the
// container's.
std::vector<d88fs::VolumeSector> sectorsOfBytes(const d88fs::Volume& volume,
                                                const FileBytes& bytes);

// The records that the bytes of `bytes`, a file's or directory's bytes of
// `volume`, come from and that the image lacks or holds with a read error,
// or that were lost from the container (sectorsOfBytes).
RecordDamage recordDamage(const d88fs::Volume& volume, const FileBytes& bytes);

// Whether a run creates a file of the name `fileName` (as given to the
// system): isSafeOutputName, and a name the system takes as it is
// (systemRefusesName).
bool isSafeFileName(const std::string& fileName);

// Where an output reports: the listing, the message stream, and how names
// and texts are shown in both. All stay owned by the caller.
struct Reporting {
  Listing& listing;
  std::FILE* messages;
  const Encoding& shown;
  // Any option was given: a write failure names the file and the reason.
  bool namesFailures = false;
  // Under -m, the container (the path as given) that every message about
  // an image or a file names first, "CONTAINER: "; empty otherwise.
  std::string container;

  // Begins a message: the container it is about, where it names one.
  void begin() const;

  // Prints the entry's path as shown, ": " and then `message` (a text of
  // messages.h, converted as shown) on the message stream.
  void entry(const DirectoryEntry& entry, const char* message) const;
  // The same for a name that is shown as it is (one the tool makes).
  void named(const std::string& name, const char* message) const;
  // Prints `message` (a text of messages.h), converted as shown.
  void text(const char* message) const;
  // Prints `format` (a text of messages.h with one %s), converted as shown,
  // with `argument` for its %s as it is (already shown, or as the user gave
  // it).
  void withArgument(const char* format, const std::string& argument) const;
  // The write-failure message for `path` (as the user names it; "-" for
  // standard output), with the reason the system gave for the call that
  // failed last where failures are named. Call it at once after the failure.
  void writeFailure(const std::string& path) const;
  // The directory-failure message for `path` (as the user names it), with
  // the reason the system gave for the call that failed last where failures
  // are named. Call it at once after the failure.
  void directoryFailure(const std::string& path) const;
  // The damaged-records message for `entry`, with the counts of `damage`.
  void damagedRecords(const DirectoryEntry& entry, const RecordDamage& damage) const;
  // The unread-sector message for the sector at `place` of image `image`,
  // needed by `name` (as shown).
  void unreadSector(const std::string& name, int32_t image, const SectorPlace& place) const;
};

}  // namespace d88unpack

#endif  // TOOL_ENTRY_OUTPUT_H_
