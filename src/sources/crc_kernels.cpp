#include "sources/crc_kernels.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VANTOREL_X86 1
// The 256-bit helpers are only called from code compiled for AVX2.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace vantorel {

namespace {

// The parameters of one reflected CRC: width in bits, normal-form polynomial with its
// top bit, reflected polynomial for the tables.
template <typename T>
struct CrcParams;
template <>
struct CrcParams<uint32_t> {
  static constexpr int Width = 32;
  static constexpr uint64_t Normal = 0x104C11DB7ull;
  static constexpr uint32_t Reflected = 0xEDB88320u;
};
template <>
struct CrcParams<uint16_t> {
  static constexpr int Width = 16;
  static constexpr uint64_t Normal = 0x18005ull;
  static constexpr uint16_t Reflected = 0xA001u;
};

// tables[k][b]: the effect of byte b followed by k zero bytes.
template <typename T>
struct SlicingTables {
  std::array<std::array<T, 256>, 16> t{};
  constexpr SlicingTables() {
    for (unsigned b = 0; b < 256; ++b) {
      T c = static_cast<T>(b);
      for (int i = 0; i < 8; ++i) c = static_cast<T>((c & 1) ? (c >> 1) ^ CrcParams<T>::Reflected : c >> 1);
      t[0][b] = c;
    }
    for (int k = 1; k < 16; ++k)
      for (unsigned b = 0; b < 256; ++b)
        t[k][b] = static_cast<T>((t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF]);
  }
};

template <typename T>
const SlicingTables<T>& Tables() {
  static constexpr SlicingTables<T> tables;
  return tables;
}

template <typename T>
T TableUpdate(T crc, const uint8_t* p, size_t n) {
  const auto& t0 = Tables<T>().t[0];
  while (n--) crc = static_cast<T>((crc >> 8) ^ t0[(crc ^ *p++) & 0xFF]);
  return crc;
}

// One sixteen-byte step of slicing-by-16: the running value is folded into the first
// bytes, and each byte is looked up in the table for its distance from the end of the
// step. The step is bound by the processor's ports, not by its latency: the first eight
// bytes are taken apart in registers (a shift and a zero-extension each, on the
// arithmetic ports), the last eight are loaded one by one (on the load ports, which the
// table lookups share). Measured on AMD Zen 3: a tenth faster than taking all sixteen
// apart in registers.
template <typename T>
inline T Slice16(const std::array<std::array<T, 256>, 16>& t, T crc, const uint8_t* p) {
  uint32_t a, b;
  std::memcpy(&a, p, 4);
  std::memcpy(&b, p + 4, 4);
  a ^= crc;  // little-endian: the value's low byte goes with the first byte
  const T head =
      static_cast<T>(t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
                     t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24]);
  const T tail = static_cast<T>(t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^
                                t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]]);
  return static_cast<T>(head ^ tail);
}

template <typename T>
T ShiftByZeros(T crc, uint64_t count);

// Portable kernel, used where carry-less multiplication is missing. A large block is
// cut into two parts hashed in one interleaved loop (two independent chains keep the
// processor busy while each waits on its table lookups; measured, four gain nothing),
// then joined by shifting the first part's value over the bytes that follow it.
template <typename T>
T SlicingUpdate(T crc, const uint8_t* p, size_t n) {
  const auto& t = Tables<T>().t;
  constexpr int kParts = 2;
  if (n >= 4096) {
    const size_t part = (n / kParts) & ~size_t{15};
    T c[kParts] = {crc};
    for (size_t i = 0; i < part; i += 16)
      for (int k = 0; k < kParts; ++k) c[k] = Slice16<T>(t, c[k], p + k * part + i);
    crc = c[kParts - 1];
    for (int k = 0; k < kParts - 1; ++k) crc ^= ShiftByZeros<T>(c[k], (kParts - 1 - k) * part);
    p += kParts * part;
    n -= kParts * part;
  }
  while (n >= 16) {
    crc = Slice16<T>(t, crc, p);
    p += 16;
    n -= 16;
  }
  return TableUpdate<T>(crc, p, n);
}

// Polynomial arithmetic over GF(2) modulo the CRC polynomial, in normal bit order
// (bit d is the coefficient of x^d); values have degree below the width.
template <typename T>
uint64_t MulMod(uint64_t a, uint64_t b) {
  constexpr int w = CrcParams<T>::Width;
  uint64_t r = 0;
  for (int i = w - 1; i >= 0; --i) {
    r <<= 1;
    if (r >> w) r ^= CrcParams<T>::Normal;
    if ((b >> i) & 1) r ^= a;
  }
  return r;
}

template <typename T>
uint64_t XPowMod(uint64_t k) {
  uint64_t result = 1, base = 2;  // x^0, x^1
  while (k) {
    if (k & 1) result = MulMod<T>(result, base);
    base = MulMod<T>(base, base);
    k >>= 1;
  }
  return result;
}

template <typename T>
uint64_t Reverse(uint64_t v) {
  constexpr int w = CrcParams<T>::Width;
  uint64_t r = 0;
  for (int i = 0; i < w; ++i)
    if ((v >> i) & 1) r |= uint64_t{1} << (w - 1 - i);
  return r;
}

// The running value after count zero bytes: a multiplication by x^(8 count).
template <typename T>
T ShiftByZeros(T crc, uint64_t count) {
  return static_cast<T>(Reverse<T>(MulMod<T>(Reverse<T>(crc), XPowMod<T>(8 * count))));
}

#ifdef VANTOREL_X86

// Folding. A 16-byte block loaded little-endian holds, in a reflected CRC, the message
// polynomial's higher degrees in its low quadword. Moving a block F bits further along
// the message multiplies it by x^F; split as lo * x^64 + hi, each half is multiplied by
// a constant (x^(F+63) and x^(F-1) modulo the polynomial; the carry-less product of two
// reflected operands carries one extra factor x) and the products land aligned with the
// block F bits on. The remainder stays congruent to the whole message, so the CRC of the
// last folded 16 bytes, started from zero, is the CRC of everything folded.
template <typename T>
uint64_t FoldConstant(uint64_t power) {
  return Reverse<T>(XPowMod<T>(power)) << (64 - CrcParams<T>::Width);
}

template <typename T>
struct FoldConstants {
  __m128i k128, k256, k384, k512, k768, k1024;
  FoldConstants() {
    auto pair = [](uint64_t f) {
      return _mm_set_epi64x(static_cast<long long>(FoldConstant<T>(f - 1)),
                            static_cast<long long>(FoldConstant<T>(f + 63)));
    };
    k128 = pair(128);
    k256 = pair(256);
    k384 = pair(384);
    k512 = pair(512);
    k768 = pair(768);
    k1024 = pair(1024);
  }
};

template <typename T>
const FoldConstants<T>& Constants() {
  static const FoldConstants<T> constants;
  return constants;
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load128(const uint8_t* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

template <typename T>
__attribute__((target("pclmul,sse4.1"))) T FinishFolded(__m128i x, const uint8_t* p, size_t n,
                                                        const FoldConstants<T>& k) {
  while (n >= 16) {
    x = _mm_xor_si128(Fold(x, k.k128), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    p += 16;
    n -= 16;
  }
  alignas(16) uint8_t last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
  const T crc = TableUpdate<T>(0, last, 16);
  return SlicingUpdate<T>(crc, p, n);
}

// Four 16-byte lanes, 64 bytes per step. Needs n >= 64.
template <typename T>
__attribute__((target("pclmul,sse4.1"))) T ClmulUpdate(T crc, const uint8_t* p, size_t n) {
  const FoldConstants<T>& k = Constants<T>();
  __m128i x0 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = Load128(p + 16), x2 = Load128(p + 32), x3 = Load128(p + 48);
  p += 64;
  n -= 64;
  while (n >= 64) {
    x0 = _mm_xor_si128(Fold(x0, k.k512), Load128(p));
    x1 = _mm_xor_si128(Fold(x1, k.k512), Load128(p + 16));
    x2 = _mm_xor_si128(Fold(x2, k.k512), Load128(p + 32));
    x3 = _mm_xor_si128(Fold(x3, k.k512), Load128(p + 48));
    p += 64;
    n -= 64;
  }
  __m128i x =
      _mm_xor_si128(_mm_xor_si128(Fold(x0, k.k384), Fold(x1, k.k256)), _mm_xor_si128(Fold(x2, k.k128), x3));
  return FinishFolded<T>(x, p, n, k);
}

__attribute__((target("vpclmulqdq,avx2,pclmul"))) inline __m256i Load256(const uint8_t* q) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

__attribute__((target("vpclmulqdq,avx2,pclmul"))) inline __m256i Fold256(__m256i y, __m256i k) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(y, k, 0x00), _mm256_clmulepi64_epi128(y, k, 0x11));
}

// Four 32-byte registers (eight 16-byte lanes), 128 bytes per step. Needs n >= 128.
template <typename T>
__attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1"))) T VClmulUpdate(T crc, const uint8_t* p, size_t n) {
  const FoldConstants<T>& k = Constants<T>();
  const __m256i k1024 = _mm256_broadcastsi128_si256(k.k1024);
  __m256i y0 = _mm256_xor_si256(Load256(p), _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(crc))));
  __m256i y1 = Load256(p + 32), y2 = Load256(p + 64), y3 = Load256(p + 96);
  p += 128;
  n -= 128;
  while (n >= 128) {
    y0 = _mm256_xor_si256(Fold256(y0, k1024), Load256(p));
    y1 = _mm256_xor_si256(Fold256(y1, k1024), Load256(p + 32));
    y2 = _mm256_xor_si256(Fold256(y2, k1024), Load256(p + 64));
    y3 = _mm256_xor_si256(Fold256(y3, k1024), Load256(p + 96));
    p += 128;
    n -= 128;
  }
  __m256i y = _mm256_xor_si256(_mm256_xor_si256(Fold256(y0, _mm256_broadcastsi128_si256(k.k768)),
                                                Fold256(y1, _mm256_broadcastsi128_si256(k.k512))),
                               _mm256_xor_si256(Fold256(y2, _mm256_broadcastsi128_si256(k.k256)), y3));
  const __m128i lo = _mm256_castsi256_si128(y), hi = _mm256_extracti128_si256(y, 1);
  __m128i x = _mm_xor_si128(Fold(lo, k.k128), hi);
  return FinishFolded<T>(x, p, n, k);
}

#endif  // VANTOREL_X86

template <typename T>
T Update(CrcKernel kernel, T crc, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  switch (kernel) {
    case CrcKernel::Table: return TableUpdate<T>(crc, p, n);
    case CrcKernel::Slicing8: return SlicingUpdate<T>(crc, p, n);
#ifdef VANTOREL_X86
    case CrcKernel::VClmul:
      if (n >= 256) return VClmulUpdate<T>(crc, p, n);
      [[fallthrough]];
    case CrcKernel::Clmul:
      if (n >= 128) return ClmulUpdate<T>(crc, p, n);
      return SlicingUpdate<T>(crc, p, n);
#else
    default: return SlicingUpdate<T>(crc, p, n);
#endif
  }
  return SlicingUpdate<T>(crc, p, n);
}

}  // namespace

CrcKernel BestCrcKernel() {
#ifdef VANTOREL_X86
  static const CrcKernel best = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2")) return CrcKernel::VClmul;
    if (__builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1")) return CrcKernel::Clmul;
    return CrcKernel::Slicing8;
  }();
  return best;
#else
  return CrcKernel::Slicing8;
#endif
}

uint32_t Crc32Kernel(CrcKernel kernel, uint32_t crc, const void* data, size_t count) {
  return Update<uint32_t>(kernel, crc, data, count);
}
uint16_t Crc16Kernel(CrcKernel kernel, uint16_t crc, const void* data, size_t count) {
  return Update<uint16_t>(kernel, crc, data, count);
}

uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t lengthB) {
  return ShiftByZeros<uint32_t>(crcA, lengthB) ^ crcB;
}
uint16_t Crc16Combine(uint16_t crcA, uint16_t crcB, uint64_t lengthB) {
  return static_cast<uint16_t>(ShiftByZeros<uint16_t>(crcA, lengthB) ^ crcB);
}

}  // namespace vantorel
