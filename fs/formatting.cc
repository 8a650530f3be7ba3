/*
 * Turns a format's name into a `DiskFormat` and a `DiskFormat` into a freshly formatted disk.
 * Lookup and listing both read one table, while `formatDisk` switches on the value alone, so a new
 * format needs a table row and a case.
 */
#include "d88fs/formatting.h"


#include "fs/fat/fat_format.h"
#include "fs/hubasic/hubasic_format.h"
#include "fs/n88/n88_format.h"

namespace d88fs {

namespace {

struct FormatName {
  const char* name;
  const char* alias;  // the same format by another name, or null
  DiskFormat format;
};

constexpr FormatName kFormatNames[] = {
    {"fat:2hd", nullptr, DiskFormat::kFat2HD},
    {"fat:2dd", nullptr, DiskFormat::kFat2DD},
    {"fat:720k", nullptr, DiskFormat::kFat720K},
    {"fat:1440k", nullptr, DiskFormat::kFat1440K},
    {"hubasic", "hubasic:2d", DiskFormat::kHuBasic},
    {"n88", "n88:2d", DiskFormat::kN88},
};

}  // namespace

bool findDiskFormat(const std::string& name, DiskFormat* format) {
  for (const FormatName& known : kFormatNames) {
    // The null test must come first: comparing a `std::string` with a null pointer is undefined.
    if (name == known.name || (known.alias != nullptr && name == known.alias)) {
      *format = known.format;
      return true;
    }
  }
  // `*format` keeps its old value here.
  return false;
}

std::vector<std::string> diskFormatNames() {
  std::vector<std::string> names;
  // Aliases are accepted by the lookup but not listed.
  for (const FormatName& known : kFormatNames) names.push_back(known.name);
  return names;
}

FormattedDisk formatDisk(DiskFormat format, uint32_t serial) {
  switch (format) {
    case DiskFormat::kFat2HD:
      return fat::formatFat(fat::kPc98TwoHD, serial);
    case DiskFormat::kFat2DD:
      return fat::formatFat(fat::kTwoDD640K, serial);
    case DiskFormat::kFat720K:
      return fat::formatFat(fat::kTwoDD720K, serial);
    case DiskFormat::kFat1440K:
      return fat::formatFat(fat::kTwoHD1440K, serial);
    case DiskFormat::kHuBasic:
      return hubasic::formatHuBasic();
    case DiskFormat::kN88:
      break;
  }
  // `serial` plays no part in this format or Hu-BASIC's.
  return n88::formatN88();
}

}  // namespace d88fs
