#include "engine/row_locations.h"

namespace vantorel {

namespace {

// Whether the row has a file on side: a row Inserted has no Old file, one Deleted no New.
bool RowHasSide(const AppState& state, const FileEntry& row, Side side) {
  if (state.ListMode) return side == Side::New;
  return (row.Status & (side == Side::New ? Deleted : Inserted)) == 0;
}

// Everything up to and including the last "/" of path.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::optional<std::string> RowFileOnDisk(const AppState& state, const FileEntry& row, Side side) {
  const FileSet& set = SetOf(state, side);
  if (set.Kind != KindDirectory || !RowHasSide(state, row, side)) return std::nullopt;
  return set.Source + std::string(row.Name);
}

std::optional<std::string> RowContainingFolder(const AppState& state, const FileEntry& row, Side side) {
  const FileSet& set = SetOf(state, side);
  if (!RowHasSide(state, row, side)) return std::nullopt;
  if (set.Kind == KindDirectory) return FolderOf(set.Source + std::string(row.Name));
  if (set.Kind == KindZip || set.Kind == KindArchive) return FolderOf(set.Source);
  return std::nullopt;
}

}  // namespace vantorel
