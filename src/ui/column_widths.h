// The widths the result grid's columns need for what they show: the widest file name,
// directory and size among the shown rows, in pixels of the display font. Cheap on
// millions of rows: every text gets an estimate from a table of character advances (one
// look-up per byte), and only the few texts with the largest estimates are measured with
// the font itself. Many rows are estimated on several threads.
#pragma once

#include <QFontMetrics>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/chunk_list.h"
#include "model/file_entry.h"

namespace vantorel {

// The widest of many texts. The texts must outlive the finder (they are kept as views).
class WidestText {
 public:
  explicit WidestText(const QFontMetrics& metrics, size_t candidates = 32);

  // A text as it is drawn: leadingBlanks blanks, then text (UTF-8).
  void Add(std::string_view text, int leadingBlanks = 0);
  // The width in pixels of the widest text added, measured with the font; 0 when none.
  int Width() const;
  // Adds the texts other kept (a finder of the same font that saw other texts): the
  // widest of both is then found here.
  void Take(const WidestText& other);

 private:
  struct Candidate {
    int Estimate;
    int Blanks;
    std::string_view Text;
  };
  int Estimate(std::string_view text, int leadingBlanks) const;
  void Offer(const Candidate& candidate);

  const QFontMetrics& metrics_;
  size_t limit_;
  std::array<int, 128> ascii_{};  // advance of each ASCII character
  int other_ = 0;                 // the font's widest character, for every other one
  int widestByte_ = 0;            // no byte of a text adds more than this
  std::vector<Candidate> best_;   // a min-heap on Estimate of at most limit_ entries
};

// What the widest cells of the shown rows need, in pixels of the text alone.
struct ContentWidths {
  int Name = 0;        // the file name as columns 1 and 5 show it
  int Directory = 0;   // column 8
  int SizeDigits = 0;  // characters of the longest size (columns 2 and 6)
};

// Measures rows 0 .. rows - 1 of the display index. fixedPitch: names are shown shifted
// so that they line up on their last dot (GridFileName).
ContentWidths MeasureContentWidths(const ChunkList<FileEntry>& shown, int32_t rows, bool fixedPitch,
                                   const QFontMetrics& metrics);

}  // namespace vantorel
