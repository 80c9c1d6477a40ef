// Reading a directory set: walks the tree (into subdirectories when Recurse is on, all
// subdirectory trees of a directory before its own files), takes every file that the
// attribute options and the masks admit, reads it for its checksum and hands it to a
// row sink (the comparison during a run), in the order of the walk. Links to directories
// are never entered; FIFOs, sockets and devices are never listed.
#pragma once

#include <string>

#include "model/app_state.h"
#include "model/row_sink.h"
#include "platform/file_system.h"

namespace vantorel {

// DOS attribute bits the scanner sets.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;

// Scans path (a directory, with or without its trailing "/") and, when recursing, its
// subtree, handing each file taken to sink. Names are made relative to the side's Source.
void ScanDirectory(AppState& state, const std::string& path, Side side, RowSink& sink);

// The per-file step: directory is the file's directory without its trailing "/";
// handle, when given, is that directory held open, to open the file through.
void AddScannedFile(AppState& state, const std::string& directory, const DirEntry& entry, Side side,
                    RowSink& sink, DirectoryHandle* handle = nullptr);

// The walk's own choices, for a count of what a scan will take (the run's totals):
// whether it enters a listed subdirectory (when recursing) and whether it takes a listed
// file. root is the side's Source; directory the listed directory, without its "/".
bool ScanEntersDirectory(const AppState& state, const std::string& root, const std::string& directory,
                         const DirEntry& entry);
bool ScanTakesFile(const AppState& state, const std::string& root, const std::string& directory,
                   const DirEntry& entry);

// The DOS attribute byte of a listed file: read-only when the owner may not write it,
// hidden when its name begins with ".".
uint8_t DosAttributes(const DirEntry& entry);

}  // namespace vantorel
