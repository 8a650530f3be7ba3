/*
 * Writes what a run finds in two forms: `TextListing` prints lines in the run's encoding, and
 * `JsonListing` prints one object per line, both to `stream_`. An entry reaches the stream at
 * different moments. Text goes out in `begin` and is closed by `endLine`, while JSON is only
 * stored in `begin` and written in `finish`, once the outcome is known, so those two calls must
 * come in pairs. The free functions make the pieces of text and JSON that the listings are built
 * from.
 */
#include "tool/listing.h"

#include <variant>

#include "tool/file_time.h"
#include "tool/messages.h"

namespace d88unpack {

std::string jsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // `char` may be signed; without the cast a byte such as 0x82 could be negative and pass for a
    // control character.
    const uint8_t byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string hexBytes(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    char pair[4];
    // The cast stops a byte such as 0x82 from being widened to a negative int, which would print
    // as FFFFFF82 before being cut to the buffer.
    std::snprintf(pair, sizeof pair, "%02X", static_cast<uint8_t>(c));
    text += pair;
  }
  return text;
}

namespace {

// The JSON text of each type of field value (jsonValue).
struct JsonValue {
  std::string operator()(const d88fs::IntegerValue& v) const { return std::to_string(v.value); }
  std::string operator()(const d88fs::AddressValue& v) const { return std::to_string(v.value); }
  std::string operator()(const d88fs::TextValue& v) const { return jsonString(v.value); }
  std::string operator()(const d88fs::FlagValue& v) const { return v.value ? "true" : "false"; }
};

}  // namespace

// `std::visit` picks the overload of `JsonValue` for the type held, so a new type in `FieldValue`
// needs its own overload. Integers and addresses come out as bare decimals, text quoted, and flags
// as true or false.
std::string jsonValue(const d88fs::FieldValue& value) { return std::visit(JsonValue(), value); }

namespace {

// These words are the values of "result" in the JSON output, so changing one changes what its
// readers must match.
const char* outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kListed:
      return "listed";
    case Outcome::kExtracted:
      return "extracted";
    case Outcome::kKept:
      return "kept";
    case Outcome::kUnsafe:
      return "unsafe";
    case Outcome::kBroken:
      return "broken";
    case Outcome::kWriteFailed:
      return "writeFailed";
    case Outcome::kSound:
      return "sound";
    case Outcome::kDamaged:
      return "damaged";
  }
  return "";
}

}  // namespace

// Gives the members without braces, so that a caller can put others beside them, as
// `JsonListing::image` does with "from".
std::string geometryObject(const d88fs::Geometry& g) {
  return "\"cylinders\":" + std::to_string(g.cylinders) + ",\"heads\":" + std::to_string(g.heads) +
         ",\"sectorsPerTrack\":" + std::to_string(g.sectorsPerTrack) +
         ",\"sectorSize\":" + std::to_string(g.sectorSize);
}

std::string sourceName(const d88::DiskSource& source) {
  return source.kind() == d88::SourceKind::kPlain ? "plain" : "d88";
}

std::string mediaTypeName(int32_t mediaType) {
  switch (mediaType) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    case 0x30:
      return "1D";
    case 0x40:
      return "1DD";
    default: {
      char text[8];
      // An unlisted type is shown by its number, 0x55 as "0x55"; the mask holds it to two digits,
      // within the buffer.
      std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(mediaType & 0xFF));
      return text;
    }
  }
}

std::string fileSystemText(const ImageFileSystem& fileSystem, const Encoding& shown) {
  // "ブートセクタ 80x2x9x512": cylinders, heads, sectors, bytes;
  // "メディアバイト FD 40x2x9x512" where the media byte gave them.
  std::string text;
  // A media byte takes precedence over the label, and the name is the last resort when the label
  // is null.
  if (fileSystem.layoutMediaByte) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>(*fileSystem.layoutMediaByte));
    text = shown.text(kMediaByteLabel) + " " + byte;
  } else {
    text = fileSystem.label != nullptr ? shown.text(fileSystem.label) : fileSystem.name;
  }
  text += " " + fileSystem.geometry.text();
  // Values are padded to at least two hex digits, 5 giving 0x05, while `JsonListing::image` writes
  // the same fields in decimal.
  for (const auto& field : fileSystem.diskFields) {
    char value[32];
    std::snprintf(value, sizeof value, "0x%02llX", static_cast<unsigned long long>(field.second));
    const std::string label =
        field.first == "diskAttribute" ? shown.text(kDiskAttributeLabel) : field.first;
    text += ", " + label + " " + value;
  }
  return text;
}

void TextListing::image(int32_t number, const d88::DiskSource& source,
                        const ImageFileSystem& fileSystem) {
  // A plain image has no name and no media byte: "plain" stands for both.
  std::string media = source.hasHeader() ? mediaTypeName(source.mediaType()) : "plain";
  if (fileSystem.shownOnLine) media += ", " + fileSystemText(fileSystem, encoding_);
  std::fprintf(stream_, encoding_.text(kImageLineFormat).c_str(), static_cast<int>(number),
               encoding_.show(source.imageName()).text.c_str(), media.c_str());
}

void TextListing::begin(const DirectoryEntry& entry, int32_t) {
  const Encoding::Shown name = encoding_.pathOf(entry);
  std::fputs(listingLine(entry, name.text, name.width).c_str(), stream_);
}

void TextListing::endLine() { std::fputs("\n", stream_); }

void TextListing::verdict(const std::string&, int64_t damagedFiles, int64_t unreadRecords,
                          int64_t unreadImages, int64_t cutShortImages) {
  // Cut-short images are tested first: with the other counts at 0, the test below would otherwise
  // print the text for a sound container.
  if (cutShortImages > 0) {
    std::fprintf(stream_, encoding_.text(kTestSummaryCut).c_str(), static_cast<int>(damagedFiles),
                 static_cast<int>(unreadRecords), static_cast<int>(unreadImages),
                 static_cast<int>(cutShortImages));
    return;
  }
  if (damagedFiles == 0 && unreadRecords == 0 && unreadImages == 0) {
    std::fputs(encoding_.text(kTestSound).c_str(), stream_);
    return;
  }
  std::fprintf(stream_, encoding_.text(kTestSummary).c_str(), static_cast<int>(damagedFiles),
               static_cast<int>(unreadRecords), static_cast<int>(unreadImages));
}

// `container_` goes in without quoting, so it must already hold JSON text. "cutShortImages" is
// left out at 0, but the other counts are written even then.
void JsonListing::verdict(const std::string&, int64_t damagedFiles, int64_t unreadRecords,
                          int64_t unreadImages, int64_t cutShortImages) {
  std::fputs(("{\"container\":" + container_ +
              ",\"damagedFiles\":" + std::to_string(damagedFiles) +
              ",\"unreadRecords\":" + std::to_string(unreadRecords) +
              ",\"unreadImages\":" + std::to_string(unreadImages) +
              (cutShortImages > 0 ? ",\"cutShortImages\":" + std::to_string(cutShortImages)
                                  : std::string()) +
              "}\n")
                 .c_str(),
             stream_);
}

void JsonListing::image(int32_t number, const d88::DiskSource& source,
                        const ImageFileSystem& fileSystem) {
  std::string object = "{\"container\":" + container_ + ",\"image\":" + std::to_string(number) +
                       ",\"source\":\"" + sourceName(source) + "\"";
  // A plain image has no header: its keys are left out.
  if (source.hasHeader()) {
    const std::string storedName = source.imageName();
    object += ",\"imageName\":" + jsonString(utf8_.show(storedName).text) +
              ",\"storedImageName\":\"" + hexBytes(storedName) + "\"" + ",\"media\":\"" +
              mediaTypeName(source.mediaType()) + "\"";
  }
  // This geometry repeats the one inside "fileSystem" and adds where it came from; it is written
  // only when `bootSectorOption` is set.
  if (fileSystem.bootSectorOption) {
    object += ",\"geometry\":{\"from\":\"" +
              std::string(fileSystem.name == "fat" ? "bootSector" : "fixed") + "\"," +
              geometryObject(fileSystem.geometry) + "}";
  }
  object += ",\"fileSystem\":{\"name\":" + jsonString(fileSystem.name) + ",\"geometry\":{" +
            geometryObject(fileSystem.geometry) + "},\"bid\":" +
            std::to_string(fileSystem.bid.score) +
            ",\"reason\":" + jsonString(fileSystem.bid.reason) + "}";
  // Disk fields become keys of the object itself, so theirs must not match a key written above.
  for (const auto& field : fileSystem.diskFields) {
    object += ",\"" + field.first + "\":" + std::to_string(field.second);
  }
  std::fputs((object + "}\n").c_str(), stream_);
}

void JsonListing::begin(const DirectoryEntry& entry, int32_t image) {
  entry_ = entry;
  image_ = image;
}

void JsonListing::finish(const EntryReport& report) {
  const DirectoryEntry& e = entry_;
  std::string time = "null";
  // `entryTime` guards the dereference of `e.time`; when it fails the key holds null. The
  // formatted text carries its own quotes, so either form can be inserted as it stands.
  if (entryTime(e)) {
    char text[32];
    const d88fs::StoredTime& t = *e.time;
    std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02d\"", t.year, t.month,
                  t.day, t.hour, t.minute, t.second);
    time = text;
  }
  // "shortName" appears only for an entry with a long name, and "length" only when one is held;
  // "storedName" gives the bytes of the path in hex.
  std::string object = "{\"container\":" + container_ + ",\"image\":" + std::to_string(image_) +
                       ",\"name\":" + jsonString(utf8_.pathOf(e).text) +
                       ",\"storedName\":\"" + hexBytes(e.path()) + "\"" +
                       (e.longName.empty() ? std::string()
                                           : ",\"shortName\":" + jsonString(utf8_.show(e.path()).text)) +
                       ",\"size\":" + std::to_string(e.size) +
                       (e.length ? ",\"length\":" + std::to_string(*e.length) : std::string()) +
                       ",\"time\":" + time + ",\"attributes\":" + std::to_string(e.attributes) +
                       ",\"letters\":" + jsonString(e.letters);
  for (const d88fs::Field& field : e.fields) {
    object += ",\"" + field.key + "\":" + jsonValue(field.value);
  }
  object += std::string(",\"result\":\"") + outcomeName(report.outcome) + "\"";
  // A negative count means there is no figure to give, while 0 is written. For `writtenNumber`
  // below, 0 already means that the key is left out.
  if (report.bytes >= 0) object += ",\"bytes\":" + std::to_string(report.bytes);
  if (report.writtenNumber > 0) {
    object += ",\"writtenAs\":" + jsonString(numberedName(utf8_.nameOf(e).text,
                                                             report.writtenNumber));
  }
  // Left out when empty, so the presence of the key alone shows that sectors were missing.
  if (!report.missingSectors.empty()) {
    object += ",\"missingSectors\":[";
    for (size_t i = 0; i < report.missingSectors.size(); ++i) {
      if (i > 0) object += ",";
      object += "{\"track\":" + std::to_string(report.missingSectors[i].first) +
                ",\"record\":" + std::to_string(report.missingSectors[i].second) + "}";
    }
    object += "]";
  }
  if (report.damage.any()) {
    object += ",\"missingRecords\":" + std::to_string(report.damage.missing) +
              ",\"badRecords\":" + std::to_string(report.damage.readErrors);
  }
  object += "}\n";
  std::fputs(object.c_str(), stream_);
}

}  // namespace d88unpack
