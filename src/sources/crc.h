// The two checksums of file contents: CRC-32 as in ZIP (reflected polynomial 0xEDB88320)
// and CRC-16/ARC (reflected polynomial 0xA001). The update routines continue a running
// value with no initial or final step: a CRC-32 starts at 0xFFFFFFFF and is complemented
// at the end, a CRC-16 starts at 0 and is used as it is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorel {

uint32_t Crc32Update(uint32_t crc, const void* block, size_t count);
uint16_t Crc16Update(uint16_t crc, const void* block, size_t count);

// The byte-at-a-time routines over the standard 256-entry tables (entry i is the CRC
// register after shifting the byte i through); the update routines above compute the
// same values faster and are tested against these.
uint32_t Crc32Bytewise(uint32_t crc, const void* block, size_t count);
uint16_t Crc16Bytewise(uint16_t crc, const void* block, size_t count);

}  // namespace vantorel
