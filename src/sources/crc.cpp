#include "sources/crc.h"

#include "sources/crc_kernels.h"

namespace vantorel {

namespace {

template <typename T>
constexpr std::array<T, 256> MakeTable(T polynomial) {
  std::array<T, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    T crc = static_cast<T>(i);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<T>((crc >> 1) ^ polynomial) : crc >> 1;
    table[i] = crc;
  }
  return table;
}

template <typename T>
T Bytewise(const std::array<T, 256>& table, T crc, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) crc = static_cast<T>((crc >> 8) ^ table[(crc ^ p[i]) & 0xFF]);
  return crc;
}

// The fastest kernel of this processor, found once (the first call decides; later calls
// only read the cached value).
CrcKernel Kernel() {
  static const CrcKernel kernel = BestCrcKernel();
  return kernel;
}

}  // namespace

const std::array<uint32_t, 256> kCrc32Table = MakeTable<uint32_t>(0xEDB88320u);
const std::array<uint16_t, 256> kCrc16Table = MakeTable<uint16_t>(0xA001u);

uint32_t Crc32Bytewise(uint32_t crc, const void* block, size_t count) {
  return Bytewise(kCrc32Table, crc, static_cast<const uint8_t*>(block), count);
}

uint16_t Crc16Bytewise(uint16_t crc, const void* block, size_t count) {
  return Bytewise(kCrc16Table, crc, static_cast<const uint8_t*>(block), count);
}

uint32_t Crc32Update(uint32_t crc, const void* block, size_t count) {
  if (count == 0) return crc;
  return Crc32Kernel(Kernel(), crc, block, count);
}

uint16_t Crc16Update(uint16_t crc, const void* block, size_t count) {
  if (count == 0) return crc;
  return Crc16Kernel(Kernel(), crc, block, count);
}

}  // namespace vantorel
