// The disks inside an archive (zip, lzh, 7z, rar, cab, tar, and compressed
// files: archive_reader.h), each run over as a container of its own.
#ifndef TOOL_ARCHIVE_RUN_H_
#define TOOL_ARCHIVE_RUN_H_

#include <cstdio>
#include <set>
#include <string>

#include "d88/d88_reader.h"
#include "tool/encoding.h"
#include "tool/options.h"
#include "tool/output_tree.h"
#include "tool/pack_options.h"
#include "tool/platform.h"
#include "tool/test_output.h"

namespace d88unpack {

// Whether this build reads archives (it does where libarchive was found).
bool buildReadsArchives();

// Whether the file open in `reader` begins as an archive or a compressed
// file of a common kind does (zip, lzh, 7z, rar, cab, tar, gzip, bzip2, xz,
// zstd): for the message of a build that reads none.
bool looksLikeArchive(d88::D88Reader& reader);

// Runs `options` over the archive at options.container, whose file has
// the identity `archive` (never written over), making what it writes in
// `outputs`: reads its members once, in
// archive order, and runs every member that is a D88 container or a plain
// image of a known size through runContainer(), as "ARCHIVE/MEMBER" (the
// member's file name, in UTF-8 under -u and -j; Shift_JIS names converted
// as names are). Under the run and --raw each goes into DIR/NAME, NAME the
// member's file name without its extension, unique among `taken` (which it
// joins), DIR the run's output directory. Members of other kinds are
// passed over (named on `messages` under -v); encrypted ones, ones too
// large or whose size is not as declared are reported and passed over.
//
// Returns false, having done nothing, when the file is no archive this
// build reads. Otherwise stores in *status the worst of the members' runs'
// statuses, and 2 when a member was reported, when the archive is damaged
// (reported with the member where it stopped, every member before it run)
// or holds no disk; 1 when no temporary file can be made for a large
// member. -t adds each disk's verdict to `totals` where it is not null.
// Throws std::bad_alloc as runContainer() does.
bool runArchive(const Options& options, const FileIdentity& archive, OutputTree& outputs,
                std::set<std::string>* taken, std::FILE* listing, std::FILE* messages,
                int* status, TestTotals* totals = nullptr);

// d88pack's archive inputs: every input of *options that is neither a D88
// container nor a plain image of a known size (and given no --geometry) but
// an archive is replaced by its disks in archive order, each an input named
// ARCHIVE/MEMBER whose bytes are held in a temporary file (removed as it is
// made); other members are passed over. False, after the message on
// `messages` (as `shown` shows messages), for an archive that is the file
// `output`, that is damaged, that holds an encrypted member, one too large
// or not of its declared size, or no disk, and when no temporary file can
// be made. An input that is no archive stays, for the planner to refuse;
// a build that reads no archives leaves every input as it is.
bool expandArchiveInputs(PackOptions* options, const FileIdentity& output, const Encoding& shown,
                         std::FILE* messages);

// A stream of its own, at the start, over the bytes of a disk of an archive
// that expandArchiveInputs() holds; the caller owns it. Streams of the same
// disk share their position: one is read at a time. Null when none can be
// made.
std::FILE* reopenArchiveMember(std::FILE* member);

}  // namespace d88unpack

#endif  // TOOL_ARCHIVE_RUN_H_
