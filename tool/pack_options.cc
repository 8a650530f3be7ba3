#include "tool/pack_options.h"

#include <cstdio>
#include <cstring>

#include "d88/d88_format.h"
#include "d88/plain_image.h"
#include "tool/messages.h"

namespace d88unpack {

namespace {

// The usage error `format` (at most one %s) about `argument`.
PackUsageError withArgument(const char* format, const std::string& argument = std::string()) {
  return PackUsageError{format, argument};
}

// The media byte `text` names; false for any other text.
bool parseMedia(const std::string& text, uint8_t* media) {
  if (text == "2d") *media = d88::kMedia2D;
  else if (text == "2dd") *media = d88::kMedia2DD;
  else if (text == "2hd") *media = d88::kMedia2HD;
  else return false;
  return true;
}

// One or two hex digits, with or without 0x before them.
bool parseFill(const std::string& text, uint8_t* fill) {
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.erase(0, 2);
  }
  if (digits.empty() || digits.size() > 2) return false;
  unsigned value = 0;
  for (const char c : digits) {
    const char* const hex = "0123456789abcdef0123456789ABCDEF";
    const char* const at = std::strchr(hex, c);
    if (c == '\0' || at == nullptr) return false;
    value = value * 16 + static_cast<unsigned>((at - hex) % 16);
  }
  *fill = static_cast<uint8_t>(value);
  return true;
}

}  // namespace

PackCommandLine parsePackCommandLine(int argc, const char* const* argv) {
  PackCommandLine line;
  PackOptions& o = line.options;
  bool onlyInputs = false;
  bool haveOutput = false;
  PackUsageError error;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] != nullptr ? argv[i] : "";
    if (onlyInputs || arg.empty() || arg[0] != '-' || arg == "-") {
      o.inputs.push_back({arg, std::nullopt});
      continue;
    }
    if (arg == "--") {
      onlyInputs = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      line.command = PackCommand::kHelp;
      return line;
    }
    if (arg == "-V" || arg == "--version") {
      line.command = PackCommand::kVersion;
      return line;
    }
    if (arg == "-n") { o.keepExisting = true; continue; }
    if (arg == "-v") { o.verbose = true; continue; }
    if (arg == "-j") { o.json = true; continue; }
    if (arg == "-u") { o.utf8 = true; continue; }
    if (arg.rfind("--lang=", 0) == 0) {
      if (!parseLanguage(arg.substr(7), &o.language) && error.format == nullptr) {
        error = withArgument(kUnknownLanguage, arg.substr(7));
      }
      continue;
    }
    if (arg == "--protect") { o.protect = true; continue; }
    if (arg == "--pad") { o.pad = true; continue; }
    const bool takesValue = arg == "-o" || arg == "--name" || arg == "--media" ||
                            arg == "--blank" || arg == "--fill" || arg == "--geometry" ||
                            arg == "--lang";
    if (!takesValue) {
      if (error.format == nullptr) error = withArgument(kUnknownOption, arg);
      continue;
    }
    if (i + 1 >= argc || argv[i + 1] == nullptr) {
      if (error.format == nullptr) error = withArgument(kMissingValue, arg);
      continue;
    }
    const std::string value = argv[++i];
    if (arg == "--lang") {
      if (!parseLanguage(value, &o.language) && error.format == nullptr) {
        error = withArgument(kUnknownLanguage, value);
      }
    } else if (arg == "-o") {
      o.output = value;
      haveOutput = true;
    } else if (arg == "--name") {
      o.name = value;
    } else if (arg == "--media") {
      uint8_t media = 0;
      if (parseMedia(value, &media)) o.media = media;
      else if (error.format == nullptr) error = withArgument(kPackUnknownMedia, value);
    } else if (arg == "--fill") {
      if (!parseFill(value, &o.fill) && error.format == nullptr) {
        error = withArgument(kPackBadFill, value);
      }
    } else {
      d88::PlainGeometry geometry;
      if (!d88::parsePlainGeometry(value, &geometry)) {
        if (error.format == nullptr) error = withArgument(kBadGeometry, value);
      } else if (arg == "--blank") {
        o.inputs.push_back({"", geometry});
      } else {
        o.geometry = geometry;
      }
    }
  }
  if (error.format == nullptr && (!haveOutput || o.output.empty())) {
    error = withArgument(kPackNoOutput);
  }
  if (error.format == nullptr && o.inputs.empty()) error = withArgument(kPackNoInput);
  if (error.format != nullptr) {
    line.command = PackCommand::kUsageError;
    line.error = error;
  }
  return line;
}

}  // namespace d88unpack
