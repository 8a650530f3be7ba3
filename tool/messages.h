// The tool's fixed message texts. They are Japanese and are stored and written
// as Shift_JIS bytes; the comment above each gives its meaning. Each one that
// is not ASCII has its English text in messages_english.cc.
#ifndef TOOL_MESSAGES_H_
#define TOOL_MESSAGES_H_

namespace d88unpack {

// "Usage: %s [d88file]", with the invocation name for %s: the text for a
// command line with no argument at all.
constexpr char kUsageFormat[] = "Usage: %s [d88file]\n";

// The synopsis that follows the line saying what is wrong with a command
// line.
constexpr char kSynopsisFormat[] =
    "Usage: %s [-l|-t|-p|--raw|--info] [-v] [-q] [-u] [-j] [-b|-f FS] [-r] [-a] [-d DIR] [-s] "
    "[-n] [-i LIST] [-x PATTERN] [--geometry CxHxSxN] [--lang ja|en] [--] "
    "CONTAINER [NAME...]\n"
    "       %s -m [OPTIONS] CONTAINER...\n";

// "The file cannot be opened."
constexpr char kOpenFailure[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// "The file cannot be written. " (a full stop and a space before the line end).
constexpr char kWriteFailure[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF"
    "\x82\xDC\x82\xB9\x82\xF1. \n";

// The open failure and the write failure whenever any option is given:
// "PATH: the file cannot be opened (REASON)", "PATH: the file cannot be
// written (REASON)", REASON the system's, in English ("not seekable" for a
// pipe); PATH "-" for standard output.
constexpr char kOpenFailureNamed[] =
    "%s: \x83t\x83@\x83\x43\x83\x8B\x82\xF0\x83I\x81[\x83v\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
    "\x82\xF1 (%s)\n";
constexpr char kWriteFailureNamed[] =
    "%s: \x83t\x83@\x83\x43\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1 "
    "(%s)\n";

// "The file name is not valid, so it is not written." Follows "<name>: ".
constexpr char kUnsafeName[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x95\x73\x90\xB3\x82\xC8"
    "\x82\xBD\x82\xDF\x8F\x91\x82\xAB\x8F\x6F\x82\xB5\x82\xDC\x82\xB9\x82\xF1\n";

// "The cluster chain is broken." Follows "<name>: ".
constexpr char kBrokenChain[] =
    "\x83\x4E\x83\x89\x83\x58\x83\x5E\x83\x60\x83\x46\x81\x5B\x83\x93\x82\xAA"
    "\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";

// "There is not enough memory." The run cannot start.
constexpr char kOutOfMemory[] =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9"
    "\x82\xF1\n";

// "OPTION: unknown option." Follows the option as given; a usage error.
constexpr char kUnknownOption[] =
    "%s: \x95\x73\x96\xBE\x82\xC8\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x82\xC5\x82\xB7\n";

// "OPTION: the option needs a value." A usage error.
constexpr char kMissingValue[] =
    "%s: \x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x82\xCC\x92\x6C\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "TEXT: the geometry is not valid." Follows the value of --geometry; a
// usage error.
constexpr char kBadGeometry[] =
    "%s: \x83W\x83I\x83\x81\x83g\x83\x8A\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "LIST: the image numbers are not valid." Follows the value of -i; a usage error.
constexpr char kBadImageList[] =
    "%s: \x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCC\x94\xD4\x8D\x86\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "OPTION and OPTION cannot be given together." A usage error.
constexpr char kConflict[] =
    "%s \x82\xC6 %s \x82\xCD\x88\xEA\x8F\x8F\x82\xC9\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// "ARG: it is not an option." Follows "D88UNPACK: " and an argument of the
// variable that is no option; a usage error.
constexpr char kNotAnOption[] =
    "%s: \x83I\x83v\x83V\x83\x87\x83\x93\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "No D88 file is given." A usage error.
constexpr char kNoContainer[] =
    "D88\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\n";

// "See %s --help for more." Ends a usage error, with the invocation name.
constexpr char kSeeHelp[] =
    "\x8F\xDA\x82\xB5\x82\xAD\x82\xCD %s --help \x82\xF0\x8C\xA9\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n";

// "NAME: no file matches." Follows a NAME that matched no entry.
constexpr char kNoMatch[] =
    "%s: \x88\xEA\x92\x76\x82\xB7\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "NUMBER: there is no such image." Follows image numbers past the last image.
constexpr char kNoSuchImage[] =
    "%s: \x82\xBB\x82\xCC\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "It exists already, so it is not written." Follows "<name>: "; -n.
constexpr char kKept[] =
    "\x8A\xF9\x82\xC9\x82\xA0\x82\xE9\x82\xBD\x82\xDF\x8F\x91\x82\xAB\x8F\x6F\x82\xB5\x82\xDC\x82\xB9\x82\xF1\n";

// "PATH: it is neither a D88 file nor an image of a known size." The file
// is no D88 container, its size is that of no plain sector image, and no
// --geometry is given; nothing is created.
constexpr char kNotDiskImage[] =
    "%s: D88 \x83t\x83@\x83\x43\x83\x8B\x82\xC5\x82\xE0\x8A\xF9\x92m\x82\xCC\x91\xE5\x82\xAB\x82\xB3\x82\xCC\x83\x43\x83\x81\x81[\x83W\x82\xC5\x82\xE0\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "PATH: --geometry cannot be given for a D88 file." A usage error found
// when the file is opened; nothing is created.
constexpr char kGeometryWithD88[] =
    "%s: --geometry \x82\xCD D88 \x83t\x83@\x83\x43\x83\x8B\x82\xC9\x82\xCD\x8Ew\x92\xE8\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// "Image N: no file system that can be read (first track: WHAT)." WHAT is
// kTrackRecords or kNoRecords.
constexpr char kUnreadImage[] =
    "\x83\x43\x83\x81\x81[\x83W %d: \x93\xC7\x82\xDF\x82\xE9\x83t\x83@\x83\x43\x83\x8B\x83V\x83X"
    "\x83\x65\x83\x80\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 (\x90\xE6\x93\xAA\x83g"
    "\x83\x89\x83\x62\x83N: %s)\n";
// "N records, SIZE bytes": what a track holds; SIZE is one record size or
// several joined by "/"; N is "256+" for a track of that many or more.
constexpr char kTrackRecords[] = "%s \x83\x8C\x83R\x81[\x83h, %s \x83o\x83\x43\x83g";
// "no records".
constexpr char kNoRecords[] = "\x83\x8C\x83R\x81[\x83h\x82\xC8\x82\xB5";

// "Image N: a disk of SYSTEM, but no file system that can be read (first
// track: WHAT)." The disk shows a system that is recognised but not read.
constexpr char kUnreadRecognised[] =
    "\x83\x43\x83\x81\x81[\x83W %d: %s\x82\xCC\x83\x66\x83\x42\x83X\x83N\x82\xC5\x82\xB7\x82\xAA\x81\x41"
    "\x93\xC7\x82\xDF\x82\xE9\x83t\x83@\x83\x43\x83\x8B\x83V\x83X\x83\x65\x83\x80\x82\xAA\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB9\x82\xF1 (\x90\xE6\x93\xAA\x83g\x83\x89\x83\x62\x83N: %s)\n";

// "Image N: the file lacks N bytes." The container is cut short where the
// image's size or its track table reaches.
constexpr char kCutShortImage[] =
    "\x83\x43\x83\x81\x81[\x83W %d: \x83t\x83@\x83\x43\x83\x8B\x82\xAA %s \x83o\x83\x43\x83g\x91\xAB\x82\xE8"
    "\x82\xDC\x82\xB9\x82\xF1\n";

// "Image N: it cannot be read as NAME." -f NAME on an image that file system
// does not find on it.
constexpr char kNotThisFileSystem[] =
    "\x83\x43\x83\x81\x81[\x83W %d: %s \x82\xC6\x82\xB5\x82\xC4\x93\xC7\x82\xDF\x82\xDC\x82\xB9"
    "\x82\xF1\n";

// "NAME: unknown file system (NAMES)." -f with a name no file system has; a
// usage error listing the names there are.
constexpr char kUnknownFileSystem[] =
    "%s: \x95s\x96\xBE\x82\xC8\x83t\x83@\x83\x43\x83\x8B\x83V\x83X\x83\x65\x83\x80\x82\xC5\x82\xB7 "
    "(%s)\n";

// "NAME: image I track T record R cannot be read." -t; NAME is the file, or
// the system record: its file system's name for it (FAT), else its kind
// (kDirectoryLabel, kAllocationTableLabel, kSystemRecordLabel).
constexpr char kUnreadSector[] =
    "%s: \x83\x43\x83\x81\x81\x5B\x83\x57 %d \x83\x67\x83\x89\x83\x62\x83\x4E %d \x83\x8C\x83\x52\x81\x5B\x83\x68 %d \x82\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\n";

// "NAME: image I track T record R does not match the copy read." -t: a copy
// of the allocation table (NAME is FAT) that differs from the one read.
constexpr char kCopyDiffers[] =
    "%s: \x83\x43\x83\x81\x81[\x83W %d \x83g\x83\x89\x83\x62\x83N %d \x83\x8C\x83R\x81[\x83h %d "
    "\x82\xAA\x93\xC7\x82\xF1\x82\xBE\x8E\xCA\x82\xB5\x82\xC6\x88\xEA\x92v\x82\xB5\x82\xDC\x82\xB9"
    "\x82\xF1\n";

// -t's verdict after the last image: "The disk is sound.", or "N damaged
// files, N records that cannot be read, N images no file system reads."
constexpr char kTestSound[] = "\x83\x66\x83\x42\x83X\x83N\x82\xCD\x90\xB3\x8F\xED\x82\xC5\x82\xB7\n";
// The same with "N images cut short" where the file ends too soon.
constexpr char kTestSummaryCut[] =
    "\x89\xF3\x82\xEA\x82\xBD\x83t\x83@\x83\x43\x83\x8B %d \x8C\xC2, \x93\xC7\x82\xDF\x82\xC8\x82\xA2"
    "\x83\x8C\x83R\x81[\x83h %d \x8C\xC2, \x93\xC7\x82\xDF\x82\xE9\x83t\x83@\x83\x43\x83\x8B\x83V\x83X"
    "\x83\x65\x83\x80\x82\xCC\x82\xC8\x82\xA2\x83\x43\x83\x81\x81[\x83W %d \x8C\xC2, \x93r\x92\x86\x82\xC5"
    "\x90\xD8\x82\xEA\x82\xBD\x83\x43\x83\x81\x81[\x83W %d \x8C\xC2\n";
constexpr char kTestSummary[] =
    "\x89\xF3\x82\xEA\x82\xBD\x83t\x83@\x83\x43\x83\x8B %d \x8C\xC2, \x93\xC7\x82\xDF\x82\xC8\x82\xA2"
    "\x83\x8C\x83R\x81[\x83h %d \x8C\xC2, \x93\xC7\x82\xDF\x82\xE9\x83t\x83@\x83\x43\x83\x8B\x83V\x83X"
    "\x83\x65\x83\x80\x82\xCC\x82\xC8\x82\xA2\x83\x43\x83\x81\x81[\x83W %d \x8C\xC2\n";

// "DIR: the directory cannot be created." Follows the directory's path.
constexpr char kDirectoryFailure[] =
    "%s: \x83\x66\x83\x42\x83\x8C\x83\x4E\x83\x67\x83\x8A\x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// The same whenever any option is given: "DIR: the directory cannot be
// created (REASON)", REASON the system's.
constexpr char kDirectoryFailureNamed[] =
    "%s: \x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1 (%s)\n";

// "directory": the name kUnreadSector gives the root directory.
constexpr char kDirectoryLabel[] =
    "\x83\x66\x83\x42\x83\x8C\x83\x4E\x83\x67\x83\x8A";

// "allocation table", "system record": the names kUnreadSector gives those
// records where their file system has none of its own.
constexpr char kAllocationTableLabel[] =
    "\x83\x41\x83\x8D\x83\x50\x81\x5B\x83\x56\x83\x87\x83\x93\x83\x65\x81\x5B\x83\x75\x83\x8B";
constexpr char kSystemRecordLabel[] =
    "\x83\x56\x83\x58\x83\x65\x83\x80\x83\x8C\x83\x52\x81\x5B\x83\x68";

// "Image N: NAME (MEDIA)": the line -v prints before an image's entries.
// Image numbers are written as -i takes them, from 1 with no leading zero,
// in every text; only the names of what -s and --raw make have two digits.
constexpr char kImageLineFormat[] =
    "\x83\x43\x83\x81\x81\x5B\x83\x57 %d: %s (%s)\n";

// "Cannot convert from CP932 to UTF-8." The system has no converter for -u
// or -j; nothing is created. In Shift_JIS, and in UTF-8 for -u, since it
// cannot be converted.
constexpr char kNoConverter[] =
    "CP932 \x82\xA9\x82\xE7 UTF-8 \x82\xD6\x82\xCC\x95\xCF\x8A\xB7\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";
constexpr char kNoConverterUtf8[] =
    "CP932 \xE3\x81\x8B\xE3\x82\x89 UTF-8 \xE3\x81\xB8\xE3\x81\xAE\xE5\xA4\x89\xE6\x8F\x9B\xE3\x81\x8C\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\n";

// "boot program": the name of a disk that holds a boot program alone.
constexpr char kBootProgramLabel[] = "\x83u\x81[\x83g\x83v\x83\x8D\x83O\x83\x89\x83\x80";

// --info, for each image: "Image N: NAME"; "write protection: YES/NO,
// media: MEDIA, size: N"; "file system: NAME (REASON)" or "file system:
// none (WHAT)"; "bids: ..."; "geometry: C cylinders, H heads, R records per
// track, S bytes, DENSITY"; with -v "track T: C/H/R/N ..."; and each
// irregularity as "track T: WHAT" or "track T record R: WHAT".
constexpr char kInfoImage[] = "\x83\x43\x83\x81\x81[\x83W %d: %s\n";
constexpr char kInfoHeader[] =
    "  \x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E~: %s, \x83\x81\x83\x66\x83\x42\x83\x41: %s, "
    "\x83T\x83\x43\x83Y: %d\n";
// --info, for a plain image in place of kInfoHeader: "plain image
// CxHxSxN: no name, write protection or media".
constexpr char kInfoPlain[] =
    "  \x83v\x83\x8C\x81[\x83\x93\x83\x43\x83\x81\x81[\x83W %s: \x96\xBC\x91O\x81\x45\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E~\x81\x45\x83\x81\x83\x66\x83\x42\x83\x41\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";
constexpr char kYes[] = "\x82\xA0\x82\xE8";
constexpr char kNo[] = "\x82\xC8\x82\xB5";
constexpr char kInfoFileSystem[] =
    "  \x83t\x83@\x83\x43\x83\x8B\x83V\x83X\x83\x65\x83\x80: %s (%s)\n";
constexpr char kInfoNoFileSystem[] =
    "  \x83t\x83@\x83\x43\x83\x8B\x83V\x83X\x83\x65\x83\x80: \x82\xC8\x82\xB5 (%s)\n";
// "SYSTEM disk recognised": what kInfoNoFileSystem says of a recognised disk.
constexpr char kRecognised[] = "%s\x82\xCC\x83\x66\x83\x42\x83X\x83N\x82\xC6\x94\x46\x8E\xAF";
constexpr char kInfoBids[] = "  \x93\xFC\x8E\x44: %s\n";
constexpr char kInfoGeometry[] =
    "  \x83W\x83I\x83\x81\x83g\x83\x8A: %d \x83V\x83\x8A\x83\x93\x83_, %d \x83w\x83\x62\x83h, %s "
    "\x83\x8C\x83R\x81[\x83h/\x83g\x83\x89\x83\x62\x83N, %s \x83o\x83\x43\x83g, %s\n";
// "double density", "single density".
constexpr char kDoubleDensity[] = "\x94{\x96\xA7\x93x";
constexpr char kSingleDensity[] = "\x92P\x96\xA7\x93x";
constexpr char kInfoTrack[] = "  \x83g\x83\x89\x83\x62\x83N %d: %s\n";
constexpr char kInfoRecord[] = "  \x83g\x83\x89\x83\x62\x83N %d \x83\x8C\x83R\x81[\x83h %d: %s\n";
// The irregularities: "the track is absent", "the track holds no records",
// "the records are out of order", "the ID is a duplicate", "the ID's
// cylinder C head H differ from the track's", "size code N differs from the
// data length of L bytes", "a deleted-data mark", "the status is 0xNN",
// "the data is cut short by the end of the file (HELD / SIZE bytes)", "the
// sector count N differs from the R records".
constexpr char kTrackAbsent[] =
    "\x83g\x83\x89\x83\x62\x83N\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
constexpr char kTrackEmpty[] =
    "\x83\x8C\x83R\x81[\x83h\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
constexpr char kOutOfOrder[] =
    "\x83\x8C\x83R\x81[\x83h\x82\xCC\x8F\x87\x8F\x98\x82\xAA\x97\x90\x82\xEA\x82\xC4\x82\xA2\x82\xDC"
    "\x82\xB7";
constexpr char kDuplicateId[] = "ID \x82\xAA\x8F\x64\x95\xA1\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
constexpr char kForeignId[] =
    "ID \x82\xCC\x83V\x83\x8A\x83\x93\x83_ %d \x83w\x83\x62\x83h %d \x82\xAA\x83g\x83\x89\x83\x62\x83N"
    "\x82\xC6\x88\xD9\x82\xC8\x82\xE8\x82\xDC\x82\xB7";
constexpr char kSizeMismatch[] =
    "\x83T\x83\x43\x83Y\x83R\x81[\x83h %d \x82\xAA\x83\x66\x81[\x83^\x92\xB7 %d \x83o\x83\x43\x83g\x82\xC6"
    "\x88\xD9\x82\xC8\x82\xE8\x82\xDC\x82\xB7";
constexpr char kDeletedMark[] =
    "\x8D\xED\x8F\x9C\x83\x66\x81[\x83^\x83}\x81[\x83N\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7";
constexpr char kStatus[] = "\x83X\x83\x65\x81[\x83^\x83X\x82\xAA 0x%02X \x82\xC5\x82\xB7";
constexpr char kCutShort[] =
    "\x83\x66\x81[\x83^\x82\xAA\x83t\x83@\x83\x43\x83\x8B\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xC5\x90\xD8"
    "\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 (%d / %d \x83o\x83\x43\x83g)";
// "N more irregularities." --info lists the first kMostIrregularitiesShown
// of an image.
constexpr char kMoreIrregularities[] =
    "  \x82\xD9\x82\xA9\x82\xC9 %d \x8C\x8F\x82\xCC\x95s\x90\xAE\x8D\x87\x82\xAA\x82\xA0\x82\xE8\x82\xDC"
    "\x82\xB7\n";
constexpr char kCountMismatch[] =
    "\x83Z\x83N\x83^\x90\x94 %d \x82\xAA\x83\x8C\x83R\x81[\x83h\x90\x94 %d \x82\xC6\x88\xD9\x82\xC8\x82\xE8"
    "\x82\xDC\x82\xB7";

// "boot sector" and "fixed": which file system an image was read with, on
// the -v line: FAT12 as its boot sector describes it, and the fixed
// geometry.
constexpr char kBootGeometryLabel[] = "\x83u\x81[\x83g\x83Z\x83N\x83^";
// "media byte": how the -v line names a FAT volume's layout where the media
// byte gives it, followed by the byte in hex.
constexpr char kMediaByteLabel[] = "\x83\x81\x83\x66\x83\x42\x83\x41\x83\x6F\x83\x43\x83\x67";
constexpr char kFixedGeometryLabel[] = "\x8C\xC5\x92\xE8";

// "disk attribute": how the -v line names the disk field diskAttribute
// (N88-BASIC's ID record).
constexpr char kDiskAttributeLabel[] = "\x83\x66\x83\x42\x83X\x83N\x91\xAE\x90\xAB";

// "TEXT: unknown language (ja, en)." Follows the value of --lang; a usage
// error.
constexpr char kUnknownLanguage[] =
    "%s: \x95s\x96\xBE\x82\xC8\x8C\xBE\x8C\xEA\x82\xC5\x82\xB7 (ja, en)\n";

// "Total (N containers): ", before -t's verdict summed over the containers
// of -m, after the last of them.
constexpr char kTestTotal[] = "\x8D\x87\x8Cv (\x83R\x83\x93\x83" "e\x83i %d \x8C\xC2): ";

// Each file system's label, by its -f name; one without a line here is
// labelled with its name.
struct FileSystemLabel {
  const char* name;
  const char* label;
};
constexpr FileSystemLabel kFileSystemLabels[] = {
    {"fat", kBootGeometryLabel},
    {"hubasic", "Hu-BASIC"},
    {"n88", "N88-BASIC"},
    {"fbasic", "F-BASIC"},
    {"fixed", kFixedGeometryLabel},
};


// d88pack's messages.

// "No output file (-o) is given." A usage error.
constexpr char kPackNoOutput[] =
    "\x8Fo\x97\xCD\x83t\x83@\x83\x43\x83\x8B (-o) \x82\xAA\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\n";

// "No input file is given." A usage error.
constexpr char kPackNoInput[] =
    "\x93\xFC\x97\xCD\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\n";

// "TEXT: unknown media (2d, 2dd, 2hd)." Follows the value of --media; a
// usage error.
constexpr char kPackUnknownMedia[] =
    "%s: \x95s\x96\xBE\x82\xC8\x83\x81\x83\x66\x83\x42\x83\x41\x82\xC5\x82\xB7 (2d, 2dd, 2hd)\n";

// "TEXT: the fill value is not valid (00 to FF)." Follows the value of
// --fill; a usage error.
constexpr char kPackBadFill[] =
    "%s: \x96\x84\x82\xDF\x82\xE9\x92l\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 (00 \x82\xA9\x82\xE7 FF)\n";

// "There are more than N images." The inputs hold more images than a
// container takes (N is 64); nothing is written.
constexpr char kPackTooManyImages[] =
    "\x83\x43\x83\x81\x81[\x83W\x82\xAA %d \x82\xF0\x92\xB4\x82\xA6\x82\xDC\x82\xB7\n";

// "PATH: N bytes short of geometry CxHxSxN." A plain input smaller than the
// --geometry given, without --pad; nothing is written.
constexpr char kPackCutShort[] =
    "%s: \x83W\x83I\x83\x81\x83g\x83\x8A %s \x82\xC9 %s \x83o\x83\x43\x83g\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "PATH: N bytes larger than geometry CxHxSxN." A plain input larger than the
// --geometry given; nothing is written.
constexpr char kPackTooLong[] =
    "%s: \x83W\x83I\x83\x81\x83g\x83\x8A %s \x82\xE6\x82\xE8 %s \x83o\x83\x43\x83g\x91\xE5\x82\xAB\x82\xA2\x82\xC5\x82\xB7\n";

// "PATH: image N: the file lacks N bytes." A D88 input cut short where an
// image's size, its track table or a record reaches; nothing is written.
constexpr char kPackInputCutShort[] =
    "%s: \x83\x43\x83\x81\x81[\x83W %d: \x83t\x83@\x83\x43\x83\x8B\x82\xAA %s \x83o\x83\x43\x83g\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "PATH: the file cannot be read." An input that cannot be read whole, or
// that changed while it was packed; nothing is written.
constexpr char kPackUnreadable[] =
    "%s: \x83t\x83@\x83\x43\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\n";

// "PATH: image N: its tracks share records, and the copy would be larger
// than the file." Only a crafted container's track table points several
// slots at the same records; nothing is written.
constexpr char kPackSharedRecords[] =
    "%s: \x83\x43\x83\x81\x81[\x83W %d: \x83g\x83\x89\x83\x62\x83N\x82\xAA\x83\x8C\x83R\x81[\x83h\x82\xF0\x8B\xA4\x97L\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7 (\x83R\x83s\x81[\x82\xAA\x83t\x83@\x83\x43\x83\x8B\x82\xE6\x82\xE8\x91\xE5\x82\xAB\x82\xAD\x82\xC8\x82\xE8\x82\xDC\x82\xB7)\n";

// "PATH: image N: too large for a D88 image." Its tracks, as the reader
// walks them, hold more than an image-size field gives; nothing is written.
constexpr char kPackTooLarge[] =
    "%s: \x83\x43\x83\x81\x81[\x83W %d: D88 \x83\x43\x83\x81\x81[\x83W\x82\xC9\x82\xCD\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xDC\x82\xB7\n";

// "PATH: the output file is the same as an input file." Nothing is
// written.
constexpr char kPackOutputIsInput[] =
    "%s: \x8Fo\x97\xCD\x83t\x83@\x83\x43\x83\x8B\x82\xAA\x93\xFC\x97\xCD\x83t\x83@\x83\x43\x83\x8B\x82\xC6\x93\xAF\x82\xB6\x82\xC5\x82\xB7\n";

// "DIR: the output directory does not exist." Nothing is written.
constexpr char kPackNoDirectory[] =
    "%s: \x8Fo\x97\xCD\x90\xE6\x82\xCC\x83\x66\x83\x42\x83\x8C\x83N\x83g\x83\x8A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "NAME: the name is longer than 16 bytes, so it was cut." A warning; the
// image is written with the first 16 bytes (whole characters).
constexpr char kPackNameCut[] =
    "%s: \x96\xBC\x91O\x82\xAA 16 \x83o\x83\x43\x83g\x82\xF0\x92\xB4\x82\xA6\x82\xE9\x82\xBD\x82\xDF\x90\xD8\x82\xE8\x8Bl\x82\xDF\x82\xDC\x82\xB5\x82\xBD\n";

// "Image N: NAME (MEDIA, GEOMETRY, SIZE bytes)": the line d88pack -v prints
// for each image written.
constexpr char kPackImageLine[] =
    "\x83\x43\x83\x81\x81[\x83W %d: %s (%s, %s, %s \x83o\x83\x43\x83g)\n";

// "PATH: this build of the program reads no archives. Follows the
// refusal of a file that is no disk file but begins as an archive does, in a
// build without libarchive."
constexpr char kArchivesNotBuilt[] =
    "%s: \x82\xB1\x82\xCC\x94\xC5\x82\xCC\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xCD\x83" "A\x81[\x83J\x83" "C\x83u\x82\xF0\x93\xC7\x82\xDD\x82\xDC\x82\xB9\x82\xF1\n";

// "d88unpack: ARCHIVE/MEMBER": the line before the listing of a disk inside
// an archive, as -m names each container (not with -j, -q or -p).
constexpr char kArchiveMemberLine[] =
    "d88unpack: %s\n";

// "ARCHIVE/MEMBER: not a disk, passed over. Printed under -v only; the
// status stays."
constexpr char kArchiveMemberPassedOver[] =
    "%s: \x83" "f\x83" "B\x83X\x83N\x82\xC5\x82\xCD\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x94\xF2\x82\xCE\x82\xB5\x82\xDC\x82\xB7\n";

// "ARCHIVE/MEMBER: encrypted, passed over. Status 2."
constexpr char kArchiveMemberEncrypted[] =
    "%s: \x88\xC3\x8D\x86\x89\xBB\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xCC\x82\xC5\x94\xF2\x82\xCE\x82\xB5\x82\xDC\x82\xB7\n";

// "ARCHIVE/MEMBER: larger than N bytes, passed over. Status 2."
constexpr char kArchiveMemberTooLarge[] =
    "%s: %s \x83o\x83" "C\x83g\x82\xF0\x92\xB4\x82\xA6\x82\xE9\x82\xCC\x82\xC5\x94\xF2\x82\xCE\x82\xB5\x82\xDC\x82\xB7\n";

// "ARCHIVE/MEMBER: its size is not the N bytes its header declares, passed
// over. Status 2."
constexpr char kArchiveMemberSizeDiffers[] =
    "%s: \x91\xE5\x82\xAB\x82\xB3\x82\xAA\x83w\x83" "b\x83_\x81[\x82\xCC %s \x83o\x83" "C\x83g\x82\xC6\x88\xE1\x82\xA4\x82\xCC\x82\xC5\x94\xF2\x82\xCE\x82\xB5\x82\xDC\x82\xB7\n";

// "ARCHIVE/MEMBER (or ARCHIVE, at its first header): the archive is damaged
// here, read no further (REASON, libarchive's, in English). Status 2; every
// member before it has been run."
constexpr char kArchiveDamaged[] =
    "%s: \x83" "A\x81[\x83J\x83" "C\x83u\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xCC\x82\xC5\x81" "A\x82\xB1\x82\xB1\x82\xC5\x93\xC7\x82\xDE\x82\xCC\x82\xF0\x82\xE2\x82\xDF\x82\xDC\x82\xB7 (%s)\n";

// "ARCHIVE: the archive is damaged after member MEMBER, read no further
// (REASON). Status 2."
constexpr char kArchiveDamagedAfter[] =
    "%s: \x83" "A\x81[\x83J\x83" "C\x83u\x82\xAA\x83\x81\x83\x93\x83o\x81[ %s \x82\xCC\x8C\xE3\x82\xC5\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xCC\x82\xC5\x81" "A\x93\xC7\x82\xDE\x82\xCC\x82\xF0\x82\xE2\x82\xDF\x82\xDC\x82\xB7 (%s)\n";

// "ARCHIVE: the archive holds no disk. Status 2."
constexpr char kArchiveNoDisk[] =
    "%s: \x83" "A\x81[\x83J\x83" "C\x83u\x82\xC9\x83" "f\x83" "B\x83X\x83N\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "ARCHIVE/MEMBER: no temporary file can be made (REASON). Status 1."
constexpr char kArchiveNoTemporary[] =
    "%s: \x88\xEA\x8E\x9E\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8D\xEC\x82\xEA\x82\xDC\x82\xB9\x82\xF1 (%s)\n";
// "TEXT: unknown format (fat:2hd, fat:2dd, fat:720k, fat:1440k,
// hubasic, n88)." Follows the value of -F; a usage error.
constexpr char kPackUnknownFormat[] =
    "%s: \x95s\x96\xBE\x82\xC8\x83t\x83H\x81[\x83}\x83" "b\x83g\x82\xC5\x82\xB7 (fat:2hd, fat:2dd, fat:720k, fat:1440k, hubasic, n88)\n";

// "TEXT: the time is not valid (YYYY-MM-DD HH:MM[:SS])." Follows the
// value of --time; a usage error.
constexpr char kPackBadTime[] =
    "%s: \x93\xFA\x8E\x9E\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 (YYYY-MM-DD HH:MM[:SS])\n";

// "-F and --blank cannot be given with files to write." A usage error:
// files are written onto an existing container.
constexpr char kPackFormatWithFiles[] =
    "-F \x82\xC6 --blank \x82\xCD\x8F\x91\x82\xAB\x8D\x9E\x82\xDE\x83t\x83@\x83" "C\x83\x8B\x82\xC6\x93\xAF\x8E\x9E\x82\xC9\x8Ew\x92\xE8\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// "--as names one file." A usage error: --as with more than one file.
constexpr char kPackAsOneFile[] =
    "--as \x82\xCD 1 \x82\xC2\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xC9\x82\xBE\x82\xAF\x8Ew\x92\xE8\x82\xC5\x82\xAB\x82\xDC\x82\xB7\n";

// "PATH: a plain sector image is not written here; pack it into a D88
// file first (d88pack -o NEW.d88 PATH)." Nothing is written.
constexpr char kPackPlainRefused[] =
    "%s: \x83v\x83\x8C\x81[\x83\x93\x82\xC8\x83Z\x83N\x83^\x83" "C\x83\x81\x81[\x83W\x82\xC9\x82\xCD\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xDC\x82\xB9\x82\xF1\x81" "B\x90\xE6\x82\xC9 D88 \x83t\x83@\x83" "C\x83\x8B\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2 (d88pack -o NEW.d88 %s)\n";

// "PATH: image N: there is no such image." -i past the last image.
constexpr char kPackNoImage[] =
    "%s: \x83" "C\x83\x81\x81[\x83W %d: \x82\xBB\x82\xCC\x83" "C\x83\x81\x81[\x83W\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "PATH: image N: it is write-protected (--force writes it)." Nothing is
// written.
constexpr char kPackProtected[] =
    "%s: \x83" "C\x83\x81\x81[\x83W %d: \x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E~\x82\xC5\x82\xB7 (--force \x82\xC5\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xDC\x82\xB7)\n";

// "PATH: image N: no file system that can be written." No file system
// reads the image, or -f names another, or the one that reads it is not
// written here.
constexpr char kPackNoWriter[] =
    "%s: \x83" "C\x83\x81\x81[\x83W %d: \x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xE9\x83t\x83@\x83" "C\x83\x8B\x83V\x83X\x83" "e\x83\x80\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "FILE: NAME cannot be a name on the disk (--shorten makes a short
// one)." Too long, a byte the system cannot hold, or a reserved name;
// nothing is written.
constexpr char kPackBadName[] =
    "%s: %s \x82\xCD\x83" "f\x83" "B\x83X\x83N\x8F\xE3\x82\xCC\x96\xBC\x91O\x82\xC9\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1 (--shorten \x82\xC5\x92Z\x82\xA2\x96\xBC\x91O\x82\xC9\x82\xB5\x82\xDC\x82\xB7)\n";

// "FILE: no room left on the disk (it needs N bytes, M are free)."
// Nothing is written.
constexpr char kPackNoRoom[] =
    "%s: \x83" "f\x83" "B\x83X\x83N\x82\xC9\x8B\xF3\x82\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 (%s \x83o\x83" "C\x83g\x95K\x97v\x81" "A\x8B\xF3\x82\xAB\x82\xCD %s \x83o\x83" "C\x83g)\n";

// "FILE: the directory is full." Nothing is written.
constexpr char kPackDirectoryFull[] =
    "%s: \x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xC9\x8B\xF3\x82\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

// "FILE: too large for a file of this disk (at most N bytes)." The
// system's size field holds no more; nothing is written.
constexpr char kPackTooLargeForFile[] =
    "%s: \x82\xB1\x82\xCC\x83" "f\x83" "B\x83X\x83N\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xC9\x82\xCD\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xDC\x82\xB7 (\x8D\xC5\x91\xE5 %s \x83o\x83" "C\x83g)\n";

// "TEXT: the address is not valid (hexadecimal digits, 0 to FFFF)."
// Follows the value of --load or --exec; a usage error.
constexpr char kPackBadAddress[] =
    "%s: \x83" "A\x83h\x83\x8C\x83X\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 (16 \x90i\x90\x94 0 \x82\xA9\x82\xE7 FFFF)\n";

// "PATH: image N: no boot program is written on this disk's system." --boot
// on a disk of a system that takes none from here (N88-BASIC).
constexpr char kPackNoBoot[] =
    "%s: \x83" "C\x83\x81\x81[\x83W %d: \x82\xB1\x82\xCC\x83" "f\x83" "B\x83X\x83N\x82\xCC\x83V\x83X\x83" "e\x83\x80\x82\xC9\x82\xCD\x83u\x81[\x83g\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\n";

// "FILE: too large for the boot program (at most N bytes)." --boot with
// more than the boot sector's code area or the system's size field holds.
constexpr char kPackBootTooLarge[] =
    "%s: \x83u\x81[\x83g\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xC9\x82\xCD\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xDC\x82\xB7 (\x8D\xC5\x91\xE5 %s \x83o\x83" "C\x83g)\n";

// "PATH: image N: the disk is damaged (d88unpack -t says where; --force
// writes it)." The file system of the image -t finds damaged; nothing is
// written.
constexpr char kPackDamaged[] =
    "%s: \x83" "C\x83\x81\x81[\x83W %d: \x83" "f\x83" "B\x83X\x83N\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7 (d88unpack -t \x82\xC5\x8Am\x94" "F\x82\xC5\x82\xAB\x82\xDC\x82\xB7\x81" "B--force \x82\xC5\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xDC\x82\xB7)\n";

// "OPTION writes onto a disk of a container: it takes no -o." A usage
// error: an option of writing files given with -o.
constexpr char kPackFileOptionWithOutput[] =
    "%s \x82\xCD\x83R\x83\x93\x83" "e\x83i\x82\xCC\x83" "f\x83" "B\x83X\x83N\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDE\x83I\x83v\x83V\x83\x87\x83\x93\x82\xC5\x82\xB7 (-o \x82\xC6\x82\xCD\x8Ew\x92\xE8\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1)\n";

// "FILE: the directory DIR is not on the disk (--mkdir makes it)." A
// FAT subdirectory named by --as DIR/NAME that is missing, or --mkdir on a
// system without directories; nothing is written.
constexpr char kPackNoDiskDirectory[] =
    "%s: \x83" "f\x83" "B\x83X\x83N\x82\xC9 %s \x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 (--mkdir \x82\xC5\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB7)\n";

// "FILE: NAME is taken on the disk by a directory or a file of another
// kind." FAT keeps one entry per name in a directory; nothing is written.
constexpr char kPackNameTaken[] =
    "%s: %s \x82\xCD\x83" "f\x83" "B\x83X\x83N\x8F\xE3\x82\xC5\x95\xCA\x82\xCC\x8E\xED\x97\xDE\x82\xCC\x83G\x83\x93\x83g\x83\x8A\x82\xCC\x96\xBC\x91O\x82\xC5\x82\xB7\n";

// "NAME: M records missing, B records with a read error." A file (or a
// directory, -r) whose bytes come in part from records the image lacks
// (written as zeros) or holds with a read-error status; what the records
// hold is written all the same. Status 2.
constexpr char kDamagedRecords[] =
    "%s: \x8C\x87\x82\xAF\x82\xBD\x83\x8C\x83R\x81[\x83h %d \x8C\xC2, \x93\xC7\x82\xDD\x8E\xE6\x82\xE8\x83G\x83\x89\x81[\x82\xCC\x83\x8C\x83R\x81[\x83h %d \x8C\xC2\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\n";

// "NAME: image I track T record R has a read error." -t: a record that NAME
// needs carries a read-error status (any but 0 and the deleted-data mark).
constexpr char kReadErrorSector[] =
    "%s: \x83" "C\x83\x81\x81[\x83W %d \x83g\x83\x89\x83" "b\x83N %d \x83\x8C\x83R\x81[\x83h %d \x82\xCD\x93\xC7\x82\xDD\x8E\xE6\x82\xE8\x83G\x83\x89\x81[\x82\xC5\x82\xB7\n";

// "The last B bytes of the file cannot be read as an image." Bytes after the
// last image that the chain of images does not reach as one (a whole
// header's worth or more); status 2.
constexpr char kTrailingBytes[] =
    "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x96\x96\x94\xF6\x82\xCC %s \x83o\x83" "C\x83g\x82\xCD\x83" "C\x83\x81\x81[\x83W\x82\xC6\x82\xB5\x82\xC4\x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82\xF1\n";

// "PATH: the file changed while it was read." After the last image: the
// container's size is no longer what it was when it was opened, so what was
// read of it may be partly what it held before; status 2.
constexpr char kContainerChanged[] =
    "%s: \x93\xC7\x82\xF1\x82\xC5\x82\xA2\x82\xE9\x8A\xD4\x82\xC9\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x95\xCF\x82\xED\x82\xE8\x82\xDC\x82\xB5\x82\xBD\n";

// "NN.img: cut at B bytes, the most it may hold." --raw: the image's
// geometry (or its records) gives more bytes than the image's own within
// the file, or than twice the file's size leaves for it; what is written
// stops at B bytes. Status 2.
constexpr char kRawCut[] =
    "%s: \x8F\x91\x82\xAB\x8Fo\x82\xB9\x82\xE9\x8F\xE3\x8C\xC0\x82\xCC %s \x83o\x83" "C\x83g\x82\xC5\x91\xC5\x82\xBF\x90\xD8\x82\xE8\x82\xDC\x82\xB5\x82\xBD\n";

// "DIR: the directory is not empty, so it is not deleted." --delete: a NAME
// matched a FAT subdirectory that holds files or directories; it is kept,
// the other matches deleted, status 2.
constexpr char kPackDirectoryNotEmpty[] =
    "%s: \x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xAA\x8B\xF3\x82\xC5\x82\xC8\x82\xA2\x82\xBD\x82\xDF\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB9\x82\xF1\n";

// "FILE: written as NAME." -v: host file FILE (or --boot's) written onto the
// disk as NAME, a new entry; on standard output, after the container is in
// place.
constexpr char kPackWrittenAs[] =
    "%s: %s \x82\xC6\x82\xB5\x82\xC4\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xDC\x82\xB5\x82\xBD\n";

// "FILE: NAME replaced." -v: host file FILE written over the disk's file
// NAME; on standard output, after the container is in place.
constexpr char kPackReplaced[] =
    "%s: %s \x82\xF0\x92u\x82\xAB\x8A\xB7\x82\xA6\x82\xDC\x82\xB5\x82\xBD\n";

// "FILE: NAME exists already, kept." -v with -n: the disk's file NAME kept,
// host file FILE not written; on standard output, after the container is in
// place.
constexpr char kPackKeptExisting[] =
    "%s: %s \x82\xCD\x8A\xF9\x82\xC9\x82\xA0\x82\xE9\x82\xBD\x82\xDF\x8E" "c\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";

// "DIR: directory NAME made." -v: --mkdir DIR made the directory NAME (and
// each one on its way); on standard output, after the container is in place.
constexpr char kPackDirectoryMade[] =
    "%s: \x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A %s \x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";

// "NAME: deleted." -v: --delete deleted the file or empty directory NAME; on
// standard output, after the container is in place.
constexpr char kPackDeleted[] =
    "%s: \x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";

}  // namespace d88unpack

#endif  // TOOL_MESSAGES_H_
