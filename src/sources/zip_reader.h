// Reading a ZIP archive as a set: finds the end-of-central-directory record (and the
// ZIP64 end record when the archive has one), walks the central directory and hands
// every file record to the comparison with the name, uncompressed size, CRC-32, DOS
// date and time (or the exact time of its extended-timestamp or NTFS extra field) and
// attribute byte the archive stores. Nothing is decompressed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/app_state.h"
#include "model/read_status.h"
#include "model/row_sink.h"

namespace vantorel {

// Reads the archive that is the side's Source and hands every file record that the
// attribute options and the masks admit to sink, in the order of the central directory.
// Only SetKind ZIP is read; for the other archive kinds the file is opened and closed
// again. A failure of the archive as a whole comes back as a failed status with its
// message.
ReadStatus ReadZipArchive(AppState& state, Side side, RowSink& sink);

// The attribute bytes a ZIP entry may carry to be taken: read-only and archive, plus the
// special bits of SpecialAttr when SpecialAlsoArc is on.
uint8_t AllowedZipAttributes(const AppState& state);

// A name stored in code page 437 (the ZIP default when the UTF-8 flag is clear) as UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace vantorel
