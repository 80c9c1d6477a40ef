// Where a reader of a set hands each file it takes: the comparison during a run, a
// collecting sink in tests. The readers fill the entry (name, size, time, CRC, attribute
// and flags) and decide which files are taken; the sink decides what becomes of them.
#pragma once

#include "model/file_entry.h"
#include "model/user_interface.h"

namespace vantorel {

class RowSink {
 public:
  virtual ~RowSink() = default;
  // One file of side. The entry is the reader's scratch entry: the sink may change its
  // status, and it is overwritten by the next file.
  virtual void Add(ScratchEntry& entry, Side side) = 0;
};

}  // namespace vantorel
