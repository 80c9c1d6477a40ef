#include "sources/crc.h"

#include <bit>
#include <cstring>

namespace vantorel {

namespace {

// Slicing tables: row k, entry i is the register after shifting byte i followed by k zero
// bytes through, so that eight bytes can be folded with eight table look-ups.
template <typename T>
using SliceTables = std::array<std::array<T, 256>, 8>;

template <typename T>
constexpr SliceTables<T> MakeSliceTables(T polynomial) {
  SliceTables<T> t{};
  for (unsigned i = 0; i < 256; ++i) {
    T crc = static_cast<T>(i);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<T>((crc >> 1) ^ polynomial) : crc >> 1;
    t[0][i] = crc;
  }
  for (unsigned i = 0; i < 256; ++i) {
    for (int k = 1; k < 8; ++k) t[k][i] = static_cast<T>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
  }
  return t;
}

constexpr SliceTables<uint32_t> kSlice32 = MakeSliceTables<uint32_t>(0xEDB88320u);
constexpr SliceTables<uint16_t> kSlice16 = MakeSliceTables<uint16_t>(0xA001u);

template <typename T>
T Bytewise(const std::array<T, 256>& table, T crc, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) crc = static_cast<T>((crc >> 8) ^ table[(crc ^ p[i]) & 0xFF]);
  return crc;
}

// Eight bytes per step (the hot loop of every file read). The register is at most 32 bits
// wide, so the first four bytes are combined with it and the last four look up alone.
template <typename T>
T Slicing8(const SliceTables<T>& t, T crc, const uint8_t* p, size_t n) {
  while (n >= 8) {
    uint32_t low = 0;
    uint32_t high = 0;
    std::memcpy(&low, p, 4);  // memcpy: the block may be unaligned
    std::memcpy(&high, p + 4, 4);
    if constexpr (std::endian::native != std::endian::little) {
      low = __builtin_bswap32(low);
      high = __builtin_bswap32(high);
    }
    low ^= crc;
    crc = static_cast<T>(t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^
                         t[4][low >> 24] ^ t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^
                         t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24]);
    p += 8;
    n -= 8;
  }
  return Bytewise(t[0], crc, p, n);
}

}  // namespace

const std::array<uint32_t, 256> kCrc32Table = kSlice32[0];
const std::array<uint16_t, 256> kCrc16Table = kSlice16[0];

uint32_t Crc32Bytewise(uint32_t crc, const void* block, size_t count) {
  return Bytewise(kSlice32[0], crc, static_cast<const uint8_t*>(block), count);
}

uint16_t Crc16Bytewise(uint16_t crc, const void* block, size_t count) {
  return Bytewise(kSlice16[0], crc, static_cast<const uint8_t*>(block), count);
}

uint32_t Crc32Update(uint32_t crc, const void* block, size_t count) {
  return Slicing8(kSlice32, crc, static_cast<const uint8_t*>(block), count);
}

uint16_t Crc16Update(uint16_t crc, const void* block, size_t count) {
  return Slicing8(kSlice16, crc, static_cast<const uint8_t*>(block), count);
}

}  // namespace vantorel
