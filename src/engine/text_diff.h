// The line diff of two texts for the file view: libgit2's diff of two buffers (git's
// patience algorithm) gives the changed line ranges; they become rows of a side-by-side
// table, New on the left and Old on the right, with the changed words inside each pair
// of changed lines found by a second diff of the lines' words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct TextDiffOptions {
  bool IgnoreWhitespace = false;  // lines that differ only in spaces and tabs are the same
  bool IgnoreLineEnds = false;    // CR LF and LF line ends are the same; so is a missing last one
};

enum class DiffRowKind : uint8_t {
  Same,     // the line is on both sides (perhaps with ignored differences)
  Changed,  // a New line and the Old line it replaced
  NewOnly,  // a line only the New file has
  OldOnly,  // a line only the Old file has
};

// Bytes [Start, Start + Length) of a line's text.
struct TextSpan {
  uint32_t Start = 0;
  uint32_t Length = 0;
  bool operator==(const TextSpan&) const = default;
};

struct DiffRow {
  DiffRowKind Kind = DiffRowKind::Same;
  int32_t NewLine = -1;  // index into NewLines, -1 when the row has no New line
  int32_t OldLine = -1;
  std::vector<TextSpan> NewWords;  // changed words of a Changed row
  std::vector<TextSpan> OldWords;
};

struct TextDiff {
  std::vector<std::string> NewLines;  // without their line ends
  std::vector<std::string> OldLines;
  std::vector<DiffRow> Rows;
  std::vector<size_t> Changes;  // the first row of each run of rows that are not Same
  int64_t LinesAdded = 0;       // New lines of changes (Changed and NewOnly rows)
  int64_t LinesRemoved = 0;     // Old lines of changes
  std::string Error;            // the diff engine's message when it failed (Rows then empty)
  bool Stopped = false;         // stop was set before the diff was done (Rows then empty)
};

// Splits text into lines at LF, taking a CR before the LF off too; a last line without a
// line end counts, an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// stop, when given, is asked between the steps of the diff (the line diff itself runs to
// its end): once it says true, the diff ends with Stopped and no rows.
TextDiff DiffTexts(std::string_view newText, std::string_view oldText, const TextDiffOptions& options,
                   const std::function<bool()>& stop = {});

// The changed pieces of two versions of one line, as spans of each: the runs of words and
// single other characters that the diff of the two token lists marks.
void DiffWords(std::string_view newLine, std::string_view oldLine, const TextDiffOptions& options,
               std::vector<TextSpan>& newWords, std::vector<TextSpan>& oldWords);

// "12 changes, +40 −31 lines" (U+2212 before the removed count).
std::string DiffSummary(const TextDiff& diff);

// The first row of the next change starting after row (of the last change starting before
// row); -1 when there is none.
int64_t NextChangeRow(const TextDiff& diff, int64_t row);
int64_t PreviousChangeRow(const TextDiff& diff, int64_t row);

}  // namespace vantorel
