#include "sources/crc.h"

#include "sources/crc_kernels.h"

namespace vantorel {

namespace {

// The fastest kernel of this processor, found once (the first call decides; later calls
// only read the cached value).
CrcKernel Kernel() {
  static const CrcKernel kernel = BestCrcKernel();
  return kernel;
}

}  // namespace

uint32_t Crc32Bytewise(uint32_t crc, const void* block, size_t count) {
  return Crc32Kernel(CrcKernel::Table, crc, block, count);
}

uint16_t Crc16Bytewise(uint16_t crc, const void* block, size_t count) {
  return Crc16Kernel(CrcKernel::Table, crc, block, count);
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
