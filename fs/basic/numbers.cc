#include "fs/basic/numbers.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace d88fs {
namespace basic {

namespace {

// A non-negative integer of any size, with what an exact decimal conversion
// needs.
class BigNumber {
 public:
  explicit BigNumber(uint64_t value) {
    while (value != 0) {
      limbs_.push_back(static_cast<uint32_t>(value));
      value >>= 32;
    }
  }

  void multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint64_t product = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }

  void shiftLeft(int32_t bits) {
    for (; bits >= 16; bits -= 16) multiply(1u << 16);
    if (bits > 0) multiply(1u << bits);
  }

  void add(const BigNumber& other) {
    limbs_.resize(std::max(limbs_.size(), other.limbs_.size()), 0);
    uint64_t carry = 0;
    for (size_t i = 0; i < limbs_.size(); ++i) {
      const uint64_t sum = uint64_t{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
      limbs_[i] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }

  // Requires *this >= other.
  void subtract(const BigNumber& other) {
    int64_t borrow = 0;
    for (size_t i = 0; i < limbs_.size(); ++i) {
      int64_t difference = int64_t{limbs_[i]} - (i < other.limbs_.size() ? other.limbs_[i] : 0) - borrow;
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += int64_t{1} << 32;
      limbs_[i] = static_cast<uint32_t>(difference);
    }
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  // Negative, zero or positive as *this is below, equal to or above other.
  int compare(const BigNumber& other) const {
    if (limbs_.size() != other.limbs_.size()) return limbs_.size() < other.limbs_.size() ? -1 : 1;
    for (size_t i = limbs_.size(); i-- > 0;) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  std::vector<uint32_t> limbs_;  // lowest first, no zero limb at the top
};

// Adds one to the last digit of `digits`, carrying; false when every digit
// was 9 (the digits are then "1" and the decimal exponent grows by one).
bool incremented(std::string* digits) {
  for (size_t i = digits->size(); i-- > 0;) {
    if ((*digits)[i] != '9') {
      ++(*digits)[i];
      return true;
    }
    (*digits)[i] = '0';
  }
  *digits = "1";
  return false;
}

}  // namespace

std::string inRadix(uint32_t value, uint32_t radix) {
  std::string digits;
  do {
    digits += "0123456789ABCDEF"[value % radix];
    value /= radix;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

BinaryFloat lowFirstFloat(const uint8_t* bytes, int32_t mantissaBytes) {
  BinaryFloat value;
  const uint8_t exponent = bytes[mantissaBytes];
  if (exponent == 0) return value;
  value.negative = (bytes[mantissaBytes - 1] & 0x80) != 0;
  for (int32_t i = mantissaBytes; i-- > 0;) {
    value.mantissa = value.mantissa << 8 | (i == mantissaBytes - 1 ? bytes[i] | 0x80 : bytes[i]);
  }
  value.bits = 8 * mantissaBytes;
  value.exponent = exponent - 128 - value.bits;
  return value;
}

BinaryFloat exponentFirstFloat(const uint8_t* bytes, int32_t mantissaBytes) {
  BinaryFloat value;
  const uint8_t exponent = bytes[0];
  if (exponent == 0) return value;
  value.negative = (bytes[1] & 0x80) != 0;
  for (int32_t i = 1; i <= mantissaBytes; ++i) {
    value.mantissa = value.mantissa << 8 | (i == 1 ? bytes[i] | 0x80 : bytes[i]);
  }
  value.bits = 8 * mantissaBytes;
  value.exponent = exponent - 128 - value.bits;
  return value;
}

std::string decimalText(const BinaryFloat& value, int32_t maxDigits, char exponentLetter) {
  if (value.mantissa == 0) return "0";
  // The value is r / s, and the values that read back to it lie closer to
  // it than up / s above and down / s below (half the gap to each
  // neighbour; the gap below is half as wide at a power of two), all four
  // times to keep them whole.
  BigNumber r(value.mantissa << 2);
  BigNumber s(4);
  const bool powerOfTwo = value.mantissa == uint64_t{1} << (value.bits - 1);
  BigNumber up(2);
  BigNumber down(powerOfTwo ? 1 : 2);
  if (value.exponent >= 0) {
    r.shiftLeft(value.exponent);
    up.shiftLeft(value.exponent);
    down.shiftLeft(value.exponent);
  } else {
    s.shiftLeft(-value.exponent);
  }
  // Scaled by 10^-k so that 1 <= r / s < 10: k is the decimal exponent.
  // A first guess from the binary exponent (log10 2 is close to 1233 /
  // 4096), put right below.
  const int32_t binary = value.bits - 1 + value.exponent;
  int32_t k = (binary >= 0 ? binary * 1233 : binary * 1233 - 4095) / 4096;
  const auto scaleUp = [&](int32_t times) {
    for (int32_t i = 0; i < times; ++i) {
      r.multiply(10);
      up.multiply(10);
      down.multiply(10);
    }
  };
  if (k >= 0) {
    for (int32_t i = 0; i < k; ++i) s.multiply(10);
  } else {
    scaleUp(-k);
  }
  while (true) {
    BigNumber tenfold = s;
    tenfold.multiply(10);
    if (r.compare(tenfold) < 0) break;
    s = tenfold;
    ++k;
  }
  while (r.compare(s) < 0) {
    scaleUp(1);
    --k;
  }

  std::string digits;
  for (int32_t count = 1;; ++count) {
    int digit = 0;
    while (r.compare(s) >= 0) {
      r.subtract(s);
      ++digit;
    }
    digits += static_cast<char>('0' + digit);
    // Cut here, the digits read back where the rest is within the gap
    // below; rounded up, where one minus the rest is within the gap above.
    const bool low = r.compare(down) < 0;
    BigNumber raised = r;
    raised.add(up);
    const bool high = raised.compare(s) > 0;
    if (low || high || count == maxDigits) {
      bool roundUp = high && !low;
      if (low == high) {
        BigNumber twice = r;
        twice.shiftLeft(1);
        roundUp = twice.compare(s) >= 0;
      }
      if (roundUp && !incremented(&digits)) ++k;
      break;
    }
    scaleUp(1);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const int32_t count = static_cast<int32_t>(digits.size());
  std::string text = value.negative ? "-" : "";
  if (k < -2 || k >= maxDigits) {
    text += digits[0];
    if (count > 1) text += "." + digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "%c%c%02d", exponentLetter, k < 0 ? '-' : '+',
                  static_cast<int>(k < 0 ? -k : k));
    text += exponent;
  } else if (k < 0) {
    text += "." + std::string(static_cast<size_t>(-k - 1), '0') + digits;
  } else if (count <= k + 1) {
    text += digits + std::string(static_cast<size_t>(k + 1 - count), '0');
  } else {
    text += digits.substr(0, static_cast<size_t>(k + 1)) + "." + digits.substr(static_cast<size_t>(k + 1));
  }
  return text;
}

}  // namespace basic
}  // namespace d88fs
