/*
 * Connects each kind of reader to the comparison through a ComparisonSink made for that one call.
 */
#include "support/read_sets.h"

#include "engine/comparison_engine.h"
#include "engine/set_selection.h"
#include "sources/directory_scanner.h"
#include "sources/list_file.h"
#include "sources/zip_reader.h"

namespace vantorel::test {

void ReadListIntoComparison(AppState& state, Side side) {
  ComparisonSink sink(state);
  EndIfFailed(state, ReadListFile(state, side, sink));
}

void ReadZipIntoComparison(AppState& state, Side side) {
  ComparisonSink sink(state);
  EndIfFailed(state, ReadZipArchive(state, side, sink));
}

// The folder comes as an argument; the other two readers are given no path and take their source
// from state.
void ScanIntoComparison(AppState& state, const std::string& path, Side side) {
  ComparisonSink sink(state);
  ScanDirectory(state, path, side, sink);
}

}  // namespace vantorel::test
