// Writes the table of code page 932 that the program converts names with
// (tool/cp932_table.h), as the C library's converter of the machine that
// builds it converts each character: every single byte, and every lead
// byte (0x81 to 0xFC) with every second byte (0x40 to 0xFC). Where the C
// library has no such converter the table says so, and -u then finds none.
//
//   make_cp932_table OUTPUT.inc
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The one Unicode character that `bytes` convert to, or 0xFFFF where they
// convert to none (or to more than one, or to one beyond U+FFFF).
uint16_t characterOf(iconv_t converter, const std::string& bytes) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  unsigned char out[8];
  char* next = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  if (iconv(converter, &in, &inLeft, &next, &outLeft) == static_cast<size_t>(-1) ||
      inLeft != 0 || sizeof out - outLeft != 2) {
    return 0xFFFF;
  }
  return static_cast<uint16_t>(out[0] << 8 | out[1]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s OUTPUT.inc\n", argc > 0 ? argv[0] : "");
    return 1;
  }
  iconv_t converter = reinterpret_cast<iconv_t>(-1);
  for (const char* name : {"CP932", "WINDOWS-31J"}) {
    converter = iconv_open("UTF-16BE", name);
    if (converter != reinterpret_cast<iconv_t>(-1)) break;
  }
  const bool known = converter != reinterpret_cast<iconv_t>(-1);
  std::vector<uint16_t> single(256, 0xFFFF);
  std::vector<uint16_t> pairs(124 * 189, 0xFFFF);
  if (known) {
    for (int byte = 0; byte < 256; ++byte) {
      single[byte] = characterOf(converter, std::string(1, static_cast<char>(byte)));
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      for (int second = 0x40; second <= 0xFC; ++second) {
        const std::string bytes = {static_cast<char>(lead), static_cast<char>(second)};
        pairs[(lead - 0x81) * 189 + (second - 0x40)] = characterOf(converter, bytes);
      }
    }
    iconv_close(converter);
  }
  std::FILE* const out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Written by the build from the C library's converter; see make_cp932_table.cc.\n");
  std::fprintf(out, "constexpr bool kTableKnown = %s;\n", known ? "true" : "false");
  const auto array = [out](const char* name, const std::vector<uint16_t>& values) {
    std::fprintf(out, "constexpr uint16_t %s[%zu] = {", name, values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      std::fprintf(out, "%s0x%04X,", i % 12 == 0 ? "\n    " : " ", values[i]);
    }
    std::fprintf(out, "\n};\n");
  };
  array("kSingleBytes", single);
  array("kDoubleBytes", pairs);
  return std::fclose(out) == 0 ? 0 : 1;
}
