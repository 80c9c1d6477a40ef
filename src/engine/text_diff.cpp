#include "engine/text_diff.h"

#include <git2.h>

#include <algorithm>
#include <mutex>

namespace vantorel {

namespace {

// Changed lines are compared word by word only up to this length; a longer line (minified
// code, a data dump) is marked as a whole.
constexpr size_t kWordDiffLineLimit = 10000;
// Changed lines are paired by likeness in hunks of up to this many lines a side; bigger
// hunks are paired line by line. Lines are alike from this likeness on.
constexpr int64_t kPairingLimit = 200;
constexpr double kAlikeLines = 0.3;

void InitialiseLibgit2() {
  static std::once_flag once;
  std::call_once(once, [] { git_libgit2_init(); });
}

// One hunk of libgit2's diff: lines [Start, Start + Count) of each side, counted from 0.
struct LineRange {
  int64_t OldStart = 0, OldCount = 0;
  int64_t NewStart = 0, NewCount = 0;
};

int CollectHunk(const git_diff_delta*, const git_diff_hunk* hunk, void* payload) {
  auto* hunks = static_cast<std::vector<LineRange>*>(payload);
  // With no lines on a side, the hunk's start is the line after which the other side's
  // lines go, which is the 0-based index of the line that follows.
  LineRange range;
  range.OldCount = hunk->old_lines;
  range.NewCount = hunk->new_lines;
  range.OldStart = hunk->old_lines ? hunk->old_start - 1 : hunk->old_start;
  range.NewStart = hunk->new_lines ? hunk->new_start - 1 : hunk->new_start;
  hunks->push_back(range);
  return 0;
}

// The changed line ranges between two buffers of lines, or false with the engine's message.
bool DiffBuffers(std::string_view oldText, std::string_view newText, const TextDiffOptions& options,
                 std::vector<LineRange>& hunks, std::string& error) {
  InitialiseLibgit2();
  git_diff_options diffOptions;
  git_diff_options_init(&diffOptions, GIT_DIFF_OPTIONS_VERSION);
  diffOptions.context_lines = 0;
  diffOptions.interhunk_lines = 0;
  diffOptions.flags = GIT_DIFF_PATIENCE | GIT_DIFF_FORCE_TEXT;
  if (options.IgnoreWhitespace) diffOptions.flags |= GIT_DIFF_IGNORE_WHITESPACE;
  const int rc = git_diff_buffers(oldText.data(), oldText.size(), nullptr, newText.data(), newText.size(),
                                  nullptr, &diffOptions, nullptr, nullptr, CollectHunk, nullptr, &hunks);
  if (rc == 0) return true;
  const git_error* last = git_error_last();
  error = last && last->message ? last->message : "the diff engine failed";
  return false;
}

// The text with every CR LF made LF and a line end after the last line, so that files
// that differ only in their line ends compare equal.
std::string WithUnixLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  return out;
}

enum class TokenClass { Word, Blank, Other };

TokenClass ClassOf(unsigned char c) {
  if (c == ' ' || c == '\t') return TokenClass::Blank;
  if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
    return TokenClass::Word;
  return TokenClass::Other;
}

// Splits a line into words and single other characters; blanks only separate them (as in
// git's word diff), so a changed phrase is one span with its inner blanks. Bytes from 0x80
// belong to words, so a UTF-8 character is never cut.
std::vector<TextSpan> Tokens(std::string_view line) {
  std::vector<TextSpan> tokens;
  size_t i = 0;
  while (i < line.size()) {
    const TokenClass kind = ClassOf(static_cast<unsigned char>(line[i]));
    if (kind == TokenClass::Blank) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    if (kind != TokenClass::Other)
      while (end < line.size() && ClassOf(static_cast<unsigned char>(line[end])) == kind) ++end;
    tokens.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(end - i)});
    i = end;
  }
  return tokens;
}

// The tokens one to a line, as the line diff takes them.
std::string TokenLines(std::string_view line, const std::vector<TextSpan>& tokens) {
  std::string out;
  out.reserve(line.size() + tokens.size());
  for (const TextSpan& t : tokens) out.append(line.substr(t.Start, t.Length)).push_back('\n');
  return out;
}

// Adds tokens [first, first + count) to spans as one span from the first token's start to
// the last one's end.
void AddTokenRange(const std::vector<TextSpan>& tokens, int64_t first, int64_t count,
                   std::vector<TextSpan>& spans) {
  if (count <= 0) return;
  const TextSpan& a = tokens[static_cast<size_t>(first)];
  const TextSpan& b = tokens[static_cast<size_t>(first + count - 1)];
  const uint32_t end = b.Start + b.Length;
  spans.push_back({a.Start, end - a.Start});
}

// How alike two lines look, from 0 to 1: the bytes of their common start and common end
// against the longer line.
double Likeness(std::string_view a, std::string_view b) {
  const size_t longer = std::max(a.size(), b.size());
  if (longer == 0) return 1;
  const size_t shorter = std::min(a.size(), b.size());
  size_t prefix = 0;
  while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
  return static_cast<double>(prefix + suffix) / static_cast<double>(longer);
}

// The rows of one hunk: New lines [newBegin, newEnd) against Old lines [oldBegin, oldEnd),
// as (New line, Old line) pairs in order, -1 for a line that stands alone. Lines that look
// alike are paired (the best order-keeping choice, for hunks of up to kPairingLimit lines
// a side), so that an inserted line does not push every later pair one line off; a hunk
// with no lines alike is paired line by line.
std::vector<std::pair<int64_t, int64_t>> PairChangedLines(const std::vector<std::string>& newLines,
                                                          int64_t newBegin, int64_t newEnd,
                                                          const std::vector<std::string>& oldLines,
                                                          int64_t oldBegin, int64_t oldEnd) {
  std::vector<std::pair<int64_t, int64_t>> rows;
  const int64_t n = newEnd - newBegin, m = oldEnd - oldBegin;
  auto positional = [&] {
    for (int64_t k = 0; k < std::max(n, m); ++k)
      rows.emplace_back(k < n ? newBegin + k : -1, k < m ? oldBegin + k : -1);
    return rows;
  };
  if (n == 0 || m == 0 || n > kPairingLimit || m > kPairingLimit || (n == 1 && m == 1)) return positional();
  // best[i][j]: the most likeness of pairs among the first i New and j Old lines.
  const size_t width = static_cast<size_t>(m) + 1;
  std::vector<double> best((static_cast<size_t>(n) + 1) * width, 0.0);
  std::vector<double> like(static_cast<size_t>(n * m), 0.0);
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = 0; j < m; ++j) {
      const double l =
          Likeness(newLines[static_cast<size_t>(newBegin + i)], oldLines[static_cast<size_t>(oldBegin + j)]);
      like[static_cast<size_t>(i * m + j)] = l >= kAlikeLines ? l : 0.0;
    }
  auto at = [&](int64_t i, int64_t j) -> double& {
    return best[static_cast<size_t>(i) * width + static_cast<size_t>(j)];
  };
  for (int64_t i = 1; i <= n; ++i)
    for (int64_t j = 1; j <= m; ++j) {
      const double pair = like[static_cast<size_t>((i - 1) * m + (j - 1))];
      at(i, j) = std::max({at(i - 1, j), at(i, j - 1), pair > 0 ? at(i - 1, j - 1) + pair : 0.0});
    }
  if (at(n, m) == 0) return positional();
  std::vector<std::pair<int64_t, int64_t>> pairs;  // found from the end
  for (int64_t i = n, j = m; i > 0 && j > 0;) {
    const double pair = like[static_cast<size_t>((i - 1) * m + (j - 1))];
    if (pair > 0 && at(i, j) == at(i - 1, j - 1) + pair) {
      pairs.emplace_back(i - 1, j - 1);
      --i;
      --j;
    } else if (at(i, j) == at(i - 1, j)) {
      --i;
    } else {
      --j;
    }
  }
  std::reverse(pairs.begin(), pairs.end());
  int64_t i = 0, j = 0;
  auto alone = [&](int64_t newStop, int64_t oldStop) {
    for (; i < newStop; ++i) rows.emplace_back(newBegin + i, -1);
    for (; j < oldStop; ++j) rows.emplace_back(-1, oldBegin + j);
  };
  for (const auto& [pi, pj] : pairs) {
    alone(pi, pj);
    rows.emplace_back(newBegin + i++, oldBegin + j++);
  }
  alone(n, m);
  return rows;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r' && end < text.size()) --stop;
    lines.emplace_back(text.substr(start, stop - start));
    start = next;
  }
  return lines;
}

void DiffWords(std::string_view newLine, std::string_view oldLine, const TextDiffOptions& options,
               std::vector<TextSpan>& newWords, std::vector<TextSpan>& oldWords) {
  newWords.clear();
  oldWords.clear();
  if (newLine.size() > kWordDiffLineLimit || oldLine.size() > kWordDiffLineLimit) {
    if (!newLine.empty()) newWords.push_back({0, static_cast<uint32_t>(newLine.size())});
    if (!oldLine.empty()) oldWords.push_back({0, static_cast<uint32_t>(oldLine.size())});
    return;
  }
  const std::vector<TextSpan> newTokens = Tokens(newLine);
  const std::vector<TextSpan> oldTokens = Tokens(oldLine);
  std::vector<LineRange> hunks;
  std::string error;
  if (!DiffBuffers(TokenLines(oldLine, oldTokens), TokenLines(newLine, newTokens), options, hunks, error))
    return;
  for (const LineRange& h : hunks) {
    AddTokenRange(newTokens, h.NewStart, h.NewCount, newWords);
    AddTokenRange(oldTokens, h.OldStart, h.OldCount, oldWords);
  }
}

TextDiff DiffTexts(std::string_view newText, std::string_view oldText, const TextDiffOptions& options,
                   const std::function<bool()>& stop) {
  TextDiff diff;
  auto stopped = [&] {
    if (!stop || !stop()) return false;
    diff = TextDiff{};
    diff.Stopped = true;
    return true;
  };
  diff.NewLines = SplitLines(newText);
  diff.OldLines = SplitLines(oldText);
  if (stopped()) return diff;

  std::vector<LineRange> hunks;
  bool ok = false;
  if (options.IgnoreLineEnds)
    ok = DiffBuffers(WithUnixLineEnds(oldText), WithUnixLineEnds(newText), options, hunks, diff.Error);
  else
    ok = DiffBuffers(oldText, newText, options, hunks, diff.Error);
  if (!ok || stopped()) return diff;

  const int64_t newTotal = static_cast<int64_t>(diff.NewLines.size());
  const int64_t oldTotal = static_cast<int64_t>(diff.OldLines.size());
  diff.Rows.reserve(static_cast<size_t>(std::max(newTotal, oldTotal)) + 1);
  int64_t nextNew = 0, nextOld = 0;
  int64_t wordDiffs = 0;
  auto sameRowsUntil = [&](int64_t newEnd, int64_t oldEnd) {
    while (nextNew < newEnd && nextOld < oldEnd) {
      DiffRow row;
      row.NewLine = static_cast<int32_t>(nextNew++);
      row.OldLine = static_cast<int32_t>(nextOld++);
      diff.Rows.push_back(std::move(row));
    }
  };
  for (const LineRange& h : hunks) {
    sameRowsUntil(h.NewStart, h.OldStart);
    diff.Changes.push_back(diff.Rows.size());
    const int64_t newEnd = std::min(h.NewStart + h.NewCount, newTotal);
    const int64_t oldEnd = std::min(h.OldStart + h.OldCount, oldTotal);
    nextNew = std::max(nextNew, h.NewStart);
    nextOld = std::max(nextOld, h.OldStart);
    diff.LinesAdded += newEnd - nextNew;
    diff.LinesRemoved += oldEnd - nextOld;
    for (const auto& [n, o] :
         PairChangedLines(diff.NewLines, nextNew, newEnd, diff.OldLines, nextOld, oldEnd)) {
      DiffRow row;
      row.NewLine = static_cast<int32_t>(n);
      row.OldLine = static_cast<int32_t>(o);
      if (n >= 0 && o >= 0) {
        // The word diffs are most of the work after the line diff: look at stop between them.
        if (++wordDiffs % 256 == 0 && stopped()) return diff;
        row.Kind = DiffRowKind::Changed;
        DiffWords(diff.NewLines[static_cast<size_t>(n)], diff.OldLines[static_cast<size_t>(o)], options,
                  row.NewWords, row.OldWords);
      } else {
        row.Kind = n >= 0 ? DiffRowKind::NewOnly : DiffRowKind::OldOnly;
      }
      diff.Rows.push_back(std::move(row));
    }
    nextNew = newEnd;
    nextOld = oldEnd;
  }
  sameRowsUntil(newTotal, oldTotal);
  return diff;
}

std::string DiffSummary(const TextDiff& diff) {
  const size_t changes = diff.Changes.size();
  return std::to_string(changes) + (changes == 1 ? " change, +" : " changes, +") +
         std::to_string(diff.LinesAdded) + " \u2212" + std::to_string(diff.LinesRemoved) + " lines";
}

int64_t NextChangeRow(const TextDiff& diff, int64_t row) {
  auto it = std::upper_bound(diff.Changes.begin(), diff.Changes.end(), row,
                             [](int64_t r, size_t change) { return r < static_cast<int64_t>(change); });
  return it == diff.Changes.end() ? -1 : static_cast<int64_t>(*it);
}

int64_t PreviousChangeRow(const TextDiff& diff, int64_t row) {
  auto it = std::lower_bound(diff.Changes.begin(), diff.Changes.end(), row,
                             [](size_t change, int64_t r) { return static_cast<int64_t>(change) < r; });
  if (it == diff.Changes.begin()) return -1;
  return static_cast<int64_t>(*std::prev(it));
}

}  // namespace vantorel
