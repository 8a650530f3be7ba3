// The image names d88pack stores: from --name or an input's file name, in
// Shift_JIS, at most the 16 bytes of a D88 name.
#ifndef TOOL_PACK_NAME_H_
#define TOOL_PACK_NAME_H_

#include <string>

#include "tool/platform.h"

namespace d88unpack {

// The file name of `path` without its directory and its extension ("a.2d"
// and "dir/a.2d" give "a"; ".hdm" gives ".hdm").
std::string fileStem(const std::string& path);

// `name` cut to at most 16 bytes of whole Shift_JIS characters (a lead byte
// never stays without the byte after it); *cut says whether anything was.
std::string cutToNameField(const std::string& name, bool* cut);

// The UTF-8 text `utf8` in Shift_JIS (code page 932), as `converter` (open)
// converts the other way: each character the code whose conversion gives
// it. A character the code page lacks, or a byte that begins no UTF-8
// character, becomes "?"; so does a control byte (below 0x20) unless
// `keepControls` (a text's line ends and tabs) keeps it as it is.
std::string utf8ToShiftJis(Cp932Converter& converter, const std::string& utf8,
                           bool keepControls = false);

}  // namespace d88unpack

#endif  // TOOL_PACK_NAME_H_
