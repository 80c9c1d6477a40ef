// Fast kernels for the two reflected CRCs (CRC-32 of ZIP, CRC-16/ARC). They compute
// exactly what the byte-wise table routines compute, continuing a running CRC value with
// no initial or final step. Large blocks are folded 64 or 128 bytes at a time with
// carry-less multiplication (PCLMULQDQ, or VPCLMULQDQ on 256-bit registers), chosen at
// run time; other processors use slicing-by-8 tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorel {

// Table is the byte-at-a-time routine over the standard 256-entry table, the reference
// for every other kernel.
enum class CrcKernel : uint8_t { Table, Slicing8, Clmul, VClmul };

// The fastest kernel this processor supports.
CrcKernel BestCrcKernel();

uint32_t Crc32Kernel(CrcKernel kernel, uint32_t crc, const void* data, size_t count);
uint16_t Crc16Kernel(CrcKernel kernel, uint16_t crc, const void* data, size_t count);

// The CRC-32 of A followed by B, from crcA, crcB (both complete, with the usual initial
// value and final complement) and B's length: lets parts of a large file be hashed in
// parallel.
uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t lengthB);
// The same for CRC-16/ARC (initial value 0, no final complement).
uint16_t Crc16Combine(uint16_t crcA, uint16_t crcB, uint64_t lengthB);

}  // namespace vantorel
