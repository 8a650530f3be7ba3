// The constants of tokenized BASIC programs as their listings write them.
#ifndef FS_BASIC_NUMBERS_H_
#define FS_BASIC_NUMBERS_H_

#include <cstdint>
#include <string>

namespace d88fs {
namespace basic {

// `value` in base `radix` (2, 8 or 16), upper-case digits without leading
// zeros ("1F"; "0" for zero).
std::string inRadix(uint32_t value, uint32_t radix);

// A binary floating-point value: mantissa x 2^exponent, its mantissa of
// `bits` significant bits with the top one set (0 for zero).
struct BinaryFloat {
  bool negative = false;
  uint64_t mantissa = 0;
  int32_t bits = 0;
  int32_t exponent = 0;
};

// The floats of the BASICs that keep the exponent byte (bias 128; 0 for
// zero) and a mantissa whose top bit is the sign in place of the leading
// 1 (value 0.1mmm... x 2^(exponent - 128)), `mantissaBytes` (at most 7) of it:
// in the old Microsoft order, mantissa bytes from the lowest and the
// exponent last (N88-BASIC), or the exponent first and the mantissa from
// the highest byte (Hu-BASIC). `bytes` holds mantissaBytes + 1 bytes.
BinaryFloat lowFirstFloat(const uint8_t* bytes, int32_t mantissaBytes);
BinaryFloat exponentFirstFloat(const uint8_t* bytes, int32_t mantissaBytes);

// `value` as the shortest decimal that reads back to it (rounded to the
// nearest value of its mantissa's bits), of at most `maxDigits` significant
// digits (the nearest of that many where none shorter reads back). Written
// as BASIC lists numbers: without a leading zero (".5"), and with an
// exponent ("1.5E+10", `exponentLetter` in place of E) where the decimal
// exponent is below -2 or not below `maxDigits`.
std::string decimalText(const BinaryFloat& value, int32_t maxDigits, char exponentLetter);

}  // namespace basic
}  // namespace d88fs

#endif  // FS_BASIC_NUMBERS_H_
