/*
 * Compares the checksum kernels with the byte-wise table routine. Kernels() picks those this
 * processor can run, and the tests feed them known text, random data at many lengths and
 * alignments, and random running values. The last test checks that the checksums of two parts
 * combine into that of the whole.
 */
#include "sources/crc_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vantorel {
namespace {

// The byte-wise table routine, the reference for the other kernels.
uint32_t Reference32(uint32_t crc, const void* data, size_t count) {
  return Crc32Kernel(CrcKernel::Table, crc, data, count);
}
uint16_t Reference16(uint16_t crc, const void* data, size_t count) {
  return Crc16Kernel(CrcKernel::Table, crc, data, count);
}

// Slicing8 is portable and is tested everywhere. A processor whose best kernel is VClmul also runs
// Clmul, so both are added there; running a kernel the processor lacks would crash the test.
std::vector<CrcKernel> Kernels() {
  std::vector<CrcKernel> k{CrcKernel::Slicing8};
  const CrcKernel best = BestCrcKernel();
  if (best == CrcKernel::Clmul || best == CrcKernel::VClmul) k.push_back(CrcKernel::Clmul);
  if (best == CrcKernel::VClmul) k.push_back(CrcKernel::VClmul);
  return k;
}

TEST(CrcKernels, CheckValues) {
  const char* text = "123456789";
  // The kernels work on the raw register: for CRC-32 the caller starts with all ones and inverts
  // the end value. The CRC-16 starts at 0 and is used as it stands.
  EXPECT_EQ(Reference32(0xFFFFFFFFu, text, 9) ^ 0xFFFFFFFFu, 0xCBF43926u);
  EXPECT_EQ(Reference16(0, text, 9), 0xBB3D);
  for (CrcKernel k : Kernels()) {
    EXPECT_EQ(Crc32Kernel(k, 0xFFFFFFFFu, text, 9) ^ 0xFFFFFFFFu, 0xCBF43926u);
    EXPECT_EQ(Crc16Kernel(k, 0, text, 9), 0xBB3D);
  }
}

// Every kernel gives the table routine's result on every length and alignment, from any
// running value: lengths around each kernel's block sizes matter most.
TEST(CrcKernels, MatchTheTableOnEveryLengthAndAlignment) {
  // A fixed seed makes a failure repeatable.
  std::mt19937 rng(1);
  std::vector<uint8_t> buf(8192);
  for (auto& b : buf) b = static_cast<uint8_t>(rng());
  for (CrcKernel k : Kernels()) {
    for (size_t offset = 0; offset < 32; offset += 3) {
      for (size_t len = 0; len <= 1100; ++len) {
        // A random running value covers calls that continue an earlier block, which starting from
        // all ones would not.
        const uint32_t start32 = rng();
        const uint16_t start16 = static_cast<uint16_t>(rng());
        ASSERT_EQ(Crc32Kernel(k, start32, buf.data() + offset, len),
                  Reference32(start32, buf.data() + offset, len))
            << static_cast<int>(k) << " len " << len << " offset " << offset;
        ASSERT_EQ(Crc16Kernel(k, start16, buf.data() + offset, len),
                  Reference16(start16, buf.data() + offset, len))
            << static_cast<int>(k) << " len " << len << " offset " << offset;
      }
    }
    for (size_t len : {4096, 4097, 4111, 5000, 4159}) {  // the portable kernel's split lengths
      EXPECT_EQ(Crc32Kernel(k, 12345, buf.data() + 5, len), Reference32(12345, buf.data() + 5, len)) << len;
      EXPECT_EQ(Crc16Kernel(k, 321, buf.data() + 5, len), Reference16(321, buf.data() + 5, len)) << len;
    }
  }
}

TEST(CrcKernels, CombinedPartsEqualTheWhole) {
  std::mt19937 rng(2);
  std::vector<uint8_t> buf(70000);
  for (auto& b : buf) b = static_cast<uint8_t>(rng());
  // Splits at 0 and at the full size leave one part empty; the finished CRC-32 of an empty part is
  // 0, as the two inversions cancel.
  for (size_t split : {size_t{0}, size_t{1}, size_t{4095}, size_t{57344}, buf.size()}) {
    const uint32_t whole = Reference32(~0u, buf.data(), buf.size()) ^ ~0u;
    const uint32_t a = Reference32(~0u, buf.data(), split) ^ ~0u;
    const uint32_t b = Reference32(~0u, buf.data() + split, buf.size() - split) ^ ~0u;
    // The length passed is that of the second part, as it tells how far the first checksum has to
    // be moved on.
    EXPECT_EQ(Crc32Combine(a, b, buf.size() - split), whole) << split;
    const uint16_t whole16 = Reference16(0, buf.data(), buf.size());
    const uint16_t a16 = Reference16(0, buf.data(), split);
    const uint16_t b16 = Reference16(0, buf.data() + split, buf.size() - split);
    EXPECT_EQ(Crc16Combine(a16, b16, buf.size() - split), whole16) << split;
  }
}

}  // namespace
}  // namespace vantorel
