// Sorting the shown rows by a column: the rows come in the comparison's name order and
// leave in the order of the key, rows of equal keys keeping their comparison order. A row
// without the half a key reads (a New key on a Deleted row, an Old key on an Inserted
// one) goes after every row that has it, whichever the direction. Names and directories
// compare byte by byte, as the comparison orders names.
#pragma once

#include <cstdint>
#include <vector>

#include "model/chunk_list.h"
#include "model/file_entry.h"
#include "model/row_arrangement.h"

namespace vantorel {

// The key a click on grid column 1..8 sorts by (SortKey::None for the separator and for
// list mode's empty column 7). In list mode columns 5 and 6 are the CRC-16 and CRC-32.
SortKey SortKeyOfColumn(int column, bool listMode);
// The grid column that shows key (0 for a key no column shows: the status, and the CRCs
// in compare mode).
int ColumnOfSortKey(SortKey key, bool listMode);

// What a click on the caption of column gives after current: the column's key ascending,
// then descending, then the comparison order again.
SortOrder NextSortOrder(const SortOrder& current, int column, bool listMode);

// Puts rows (in comparison order) into order. In list mode every row has its New half.
void SortRows(std::vector<FileEntry*>& rows, const SortOrder& order, bool listMode);
// Fills out (a list of references) with the rows of source (in comparison order) whose
// take is not 0, in order. Sorting 2,000,000 rows needs 24 MB for their keys.
void SortRowsInto(const ChunkList<FileEntry>& source, const std::vector<uint8_t>& take,
                  ChunkList<FileEntry>& out, const SortOrder& order, bool listMode);

}  // namespace vantorel
