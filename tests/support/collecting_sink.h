// A row sink that keeps a copy of every file handed to it, in the order they came.
#pragma once

#include <string>
#include <vector>

#include "model/row_sink.h"

namespace vantorel::test {

class CollectingSink : public RowSink {
 public:
  struct Row {
    ScratchEntry Entry;
    Side From;
  };

  void Add(ScratchEntry& entry, Side side) override { Rows.push_back({entry, side}); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Row& row : Rows) names.push_back(row.Entry.Name);
    return names;
  }

  std::vector<Row> Rows;
};

}  // namespace vantorel::test
