/*
 * Holds the English wording of the tool's messages and finds it from the Japanese wording. The
 * Japanese text itself is the key: there are no message numbers, so a caller passes the text it
 * would otherwise show and gets the English one, or null when the table has no row for it. The
 * table is constant and the search keeps no state, so calls can come in any order. Where a text
 * serves as a printf format, both languages receive the same arguments, so the conversions in a
 * row must agree in number, type and order.
 */
#include "tool/messages_english.h"

#include <cstring>

#include "tool/messages.h"

namespace d88unpack {

// Each row names its message as messages.h does; a test checks that every
// message of messages.h that is not ASCII has its row.
const EnglishText kEnglishTexts[] = {
    {kOpenFailure, "The file cannot be opened\n"},
    {kWriteFailure, "The file cannot be written\n"},
    {kOpenFailureNamed, "%s: the file cannot be opened (%s)\n"},
    {kWriteFailureNamed, "%s: the file cannot be written (%s)\n"},
    {kUnsafeName, "the file name is not valid, so it is not written\n"},
    {kBrokenChain, "the cluster chain is broken\n"},
    {kOutOfMemory, "There is not enough memory\n"},
    {kUnknownOption, "%s: unknown option\n"},
    {kMissingValue, "%s: the option needs a value\n"},
    {kBadGeometry, "%s: the geometry is not valid\n"},
    {kBadImageList, "%s: the image numbers are not valid\n"},
    {kConflict, "%s and %s cannot be given together\n"},
    {kNotAnOption, "%s: not an option\n"},
    {kNoContainer, "No D88 file is given\n"},
    {kSeeHelp, "See %s --help for more\n"},
    {kNoMatch, "%s: no file matches\n"},
    {kNoSuchImage, "%s: there is no such image\n"},
    {kKept, "it exists already, so it is not written\n"},
    {kNotDiskImage, "%s: neither a D88 file nor an image of a known size\n"},
    {kGeometryWithD88, "%s: --geometry cannot be given for a D88 file\n"},
    {kUnreadImage, "Image %d: no file system can read it (first track: %s)\n"},
    {kTrackRecords, "%s records, %s bytes"},
    {kNoRecords, "no records"},
    {kUnreadRecognised,
     "Image %d: a disk of %s, but no file system can read it (first track: %s)\n"},
    {kCutShortImage, "Image %d: the file lacks %s bytes\n"},
    {kNotThisFileSystem, "Image %d: it cannot be read as %s\n"},
    {kUnknownFileSystem, "%s: unknown file system (%s)\n"},
    {kUnreadSector, "%s: image %d track %d record %d cannot be read\n"},
    {kCopyDiffers, "%s: image %d track %d record %d does not match the copy read\n"},
    {kTestSound, "The disk is sound\n"},
    {kTestSummaryCut,
     "%d damaged files, %d records that cannot be read, %d images no file system reads, "
     "%d images cut short\n"},
    {kTestSummary,
     "%d damaged files, %d records that cannot be read, %d images no file system reads\n"},
    {kDirectoryFailure, "%s: the directory cannot be created\n"},
    {kDirectoryFailureNamed, "%s: the directory cannot be created (%s)\n"},
    {kDirectoryLabel, "directory"},
    {kAllocationTableLabel, "allocation table"},
    {kSystemRecordLabel, "system record"},
    {kImageLineFormat, "Image %d: %s (%s)\n"},
    {kNoConverter, "Cannot convert from CP932 to UTF-8\n"},
    {kNoConverterUtf8, "Cannot convert from CP932 to UTF-8\n"},
    {kBootProgramLabel, "boot program"},
    {kInfoImage, "Image %d: %s\n"},
    {kInfoHeader, "  write protection: %s, media: %s, size: %d\n"},
    {kInfoPlain, "  plain image %s: no name, write protection or media\n"},
    {kYes, "yes"},
    {kNo, "no"},
    {kInfoFileSystem, "  file system: %s (%s)\n"},
    {kInfoNoFileSystem, "  file system: none (%s)\n"},
    {kRecognised, "%s disk recognised"},
    {kInfoBids, "  bids: %s\n"},
    {kInfoGeometry,
     "  geometry: %d cylinders, %d heads, %s records per track, %s bytes, %s\n"},
    {kDoubleDensity, "double density"},
    {kSingleDensity, "single density"},
    {kInfoTrack, "  track %d: %s\n"},
    {kInfoRecord, "  track %d record %d: %s\n"},
    {kTrackAbsent, "the track is absent"},
    {kTrackEmpty, "the track holds no records"},
    {kOutOfOrder, "the records are out of order"},
    {kDuplicateId, "the ID is a duplicate"},
    {kForeignId, "the ID's cylinder %d head %d differ from the track's"},
    {kSizeMismatch, "size code %d differs from the data length of %d bytes"},
    {kDeletedMark, "a deleted-data mark"},
    {kStatus, "the status is 0x%02X"},
    {kCutShort, "the data is cut short by the end of the file (%d / %d bytes)"},
    {kMoreIrregularities, "  %d more irregularities\n"},
    {kCountMismatch, "the sector count %d differs from the %d records"},
    {kBootGeometryLabel, "boot sector"},
    {kMediaByteLabel, "media byte"},
    {kFixedGeometryLabel, "fixed"},
    {kDiskAttributeLabel, "disk attribute"},
    {kUnknownLanguage, "%s: unknown language (ja, en)\n"},
    {kTestTotal, "Total (%d containers): "},
    {kPackNoOutput, "No output file (-o) is given\n"},
    {kPackNoInput, "No input file is given\n"},
    {kPackUnknownMedia, "%s: unknown media (2d, 2dd, 2hd)\n"},
    {kPackBadFill, "%s: the fill value is not valid (00 to FF)\n"},
    {kPackTooManyImages, "There are more than %d images\n"},
    {kPackCutShort, "%s: short of geometry %s by %s bytes\n"},
    {kPackTooLong, "%s: larger than geometry %s by %s bytes\n"},
    {kPackInputCutShort, "%s: image %d: the file lacks %s bytes\n"},
    {kPackUnreadable, "%s: the file cannot be read\n"},
    {kPackSharedRecords,
     "%s: image %d: its tracks share records (the copy would be larger than the file)\n"},
    {kPackTooLarge, "%s: image %d: too large for a D88 image\n"},
    {kPackOutputIsInput, "%s: the output file is the same as an input file\n"},
    {kPackNoDirectory, "%s: the output directory does not exist\n"},
    {kPackNameCut, "%s: the name is longer than 16 bytes, so it was cut\n"},
    {kPackImageLine, "Image %d: %s (%s, %s, %s bytes)\n"},
};
// The division gives the number of rows, so adding or removing a row needs no change here: with
// rows of 16 bytes, three of them give 48 / 16 = 3. It has to stand after the table, in a place
// where the array's full size is known, because sizeof cannot be applied to an array declared
// without its bound.
const int kEnglishTextCount = sizeof kEnglishTexts / sizeof kEnglishTexts[0];

// Takes the message as it stands in the table, with its conversions still in place; once values
// have been formatted into it, it no longer equals the key. The argument must not be null, since
// strcmp reads through it. The result points to a string literal, so it stays valid for the whole
// run and must be neither freed nor changed.
const char* englishText(const char* japanese) {
  // The rows are tried from the top and the first match ends the search. If two messages had the
  // same Japanese text, the later row would never be reached, and both would get the English of
  // the earlier one. Equal English texts do no harm, as with kNoConverter and kNoConverterUtf8,
  // because only the Japanese side is compared.
  for (const EnglishText& text : kEnglishTexts) {
    // Compares the characters, not the pointers, so a copy of a message at another address still
    // finds its row. The match must be exact, down to the final newline: kYes leads to "yes", but
    // the same text with a newline added would not.
    if (std::strcmp(text.japanese, japanese) == 0) return text.english;
  }
  // Null means that there is no row, which is also the result for an ASCII message that was left
  // out of the table. The caller has to check for it before using the result as a string or a
  // format.
  return nullptr;
}

}  // namespace d88unpack
