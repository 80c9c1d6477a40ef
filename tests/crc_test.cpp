/*
 * Checks the two checksums from the ground up. Bit-by-bit registers written here confirm the
 * byte-wise routines, and those in turn serve as the reference for the faster update routines. The
 * end tests show that neither alignment nor the cutting of the data into pieces changes a result.
 */
#include "sources/crc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vantorel {
namespace {

// The register shifted one bit at a time: an oracle independent of any table.
uint32_t Crc32Bitwise(uint32_t crc, const uint8_t* p, size_t n) {
  // Each byte enters at the low end of the register, which then shifts right eight times; the
  // polynomial is written in the matching reversed bit order and is applied when the bit shifted
  // out is 1.
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

uint16_t Crc16Bitwise(uint16_t crc, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u) : crc >> 1;
  }
  return crc;
}

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  // The same seed gives the same bytes, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(Crc, CheckValuesOfBothChecksums) {
  const std::string text = "123456789";
  // The CRC-32 routines return the raw register, so the caller inverts it at the end; the CRC-16
  // needs no such step.
  EXPECT_EQ(~Crc32Update(0xFFFFFFFFu, text.data(), text.size()), 0xCBF43926u);
  EXPECT_EQ(Crc16Update(0, text.data(), text.size()), 0xBB3D);
  EXPECT_EQ(~Crc32Bytewise(0xFFFFFFFFu, text.data(), text.size()), 0xCBF43926u);
  EXPECT_EQ(Crc16Bytewise(0, text.data(), text.size()), 0xBB3D);
  // Nothing read: the running values come back unchanged.
  EXPECT_EQ(Crc32Update(0x12345678u, text.data(), 0), 0x12345678u);
  // With a count of 0 the pointer must not be read, so null is allowed here.
  EXPECT_EQ(Crc16Update(0xBEEF, nullptr, 0), 0xBEEF);
}

// From a zero register one byte gives the byte's table entry, so this reads the tables.
TEST(Crc, TablesAreTheStandardTables) {
  for (unsigned i = 0; i < 256; ++i) {
    const uint8_t byte = static_cast<uint8_t>(i);
    ASSERT_EQ(Crc32Bytewise(0, &byte, 1), Crc32Bitwise(0, &byte, 1)) << i;
    ASSERT_EQ(Crc16Bytewise(0, &byte, 1), Crc16Bitwise(0, &byte, 1)) << i;
  }
  // For byte 1 the CRC-16 register goes 0x0001, 0xA001, 0xF001, 0xD801, 0xCC01, 0xC601, 0xC301,
  // 0xC181, 0xC0C1: the bit shifted out is 1 at each of the eight steps.
  const uint8_t one = 1;
  EXPECT_EQ(Crc32Bytewise(0, &one, 1), 0x77073096u);
  EXPECT_EQ(Crc16Bytewise(0, &one, 1), 0xC0C1);
}

TEST(Crc, BytewiseRoutinesMatchTheBitwiseRegister) {
  const std::vector<uint8_t> data = RandomBytes(3000, 7);
  for (size_t len : {size_t{1}, size_t{2}, size_t{17}, size_t{255}, size_t{3000}}) {
    EXPECT_EQ(Crc32Bytewise(0xFFFFFFFFu, data.data(), len), Crc32Bitwise(0xFFFFFFFFu, data.data(), len))
        << len;
    EXPECT_EQ(Crc16Bytewise(0, data.data(), len), Crc16Bitwise(0, data.data(), len)) << len;
  }
}

// The eight-at-a-time routines agree with the byte-wise ones on every length, alignment
// and running value, so a file's checksum never depends on how its blocks fall.
TEST(Crc, FastRoutinesMatchBytewiseOnEveryLengthAndAlignment) {
  const std::vector<uint8_t> data = RandomBytes(600, 11);
  std::mt19937 rng(3);
  // Eight offsets cover each position within an 8-byte word, and offset plus length stays at or
  // below 520, inside the 600 bytes.
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t len = 0; len + offset <= 520; ++len) {
      const uint32_t start32 = rng();
      const uint16_t start16 = static_cast<uint16_t>(rng());
      const uint8_t* p = data.data() + offset;
      ASSERT_EQ(Crc32Update(start32, p, len), Crc32Bytewise(start32, p, len)) << offset << " " << len;
      ASSERT_EQ(Crc16Update(start16, p, len), Crc16Bytewise(start16, p, len)) << offset << " " << len;
    }
  }
}

TEST(Crc, UpdatesInPiecesEqualOneUpdate) {
  const std::vector<uint8_t> data = RandomBytes(100000, 5);
  const uint32_t whole32 = Crc32Update(0xFFFFFFFFu, data.data(), data.size());
  const uint16_t whole16 = Crc16Update(0, data.data(), data.size());
  for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, size_t{57344}}) {
    uint32_t c32 = 0xFFFFFFFFu;
    uint16_t c16 = 0;
    for (size_t at = 0; at < data.size(); at += piece) {
      // The last piece is mostly shorter: pieces of 57344 leave 42656 bytes, pieces of 7 leave 5.
      const size_t n = std::min(piece, data.size() - at);
      // The running value goes in as it came out; inverting it between pieces would break the
      // chain.
      c32 = Crc32Update(c32, data.data() + at, n);
      c16 = Crc16Update(c16, data.data() + at, n);
    }
    EXPECT_EQ(c32, whole32) << piece;
    EXPECT_EQ(c16, whole16) << piece;
  }
}

}  // namespace
}  // namespace vantorel
