#include "core/text_diff.h"

#include <git2.h>

#include <algorithm>
#include <mutex>

namespace vantorel {

namespace {

// Changed lines are compared word by word only up to this length; a longer line (minified
// code, a data dump) is marked as a whole.
constexpr size_t kWordDiffLineLimit = 10000;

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

TextDiff DiffTexts(std::string_view newText, std::string_view oldText, const TextDiffOptions& options) {
  TextDiff diff;
  diff.NewLines = SplitLines(newText);
  diff.OldLines = SplitLines(oldText);

  std::vector<LineRange> hunks;
  bool ok = false;
  if (options.IgnoreLineEnds)
    ok = DiffBuffers(WithUnixLineEnds(oldText), WithUnixLineEnds(newText), options, hunks, diff.Error);
  else
    ok = DiffBuffers(oldText, newText, options, hunks, diff.Error);
  if (!ok) return diff;

  const int64_t newTotal = static_cast<int64_t>(diff.NewLines.size());
  const int64_t oldTotal = static_cast<int64_t>(diff.OldLines.size());
  diff.Rows.reserve(static_cast<size_t>(std::max(newTotal, oldTotal)) + 1);
  int64_t nextNew = 0, nextOld = 0;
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
    while (nextNew < newEnd || nextOld < oldEnd) {
      DiffRow row;
      if (nextNew < newEnd) row.NewLine = static_cast<int32_t>(nextNew++);
      if (nextOld < oldEnd) row.OldLine = static_cast<int32_t>(nextOld++);
      if (row.NewLine >= 0 && row.OldLine >= 0) {
        row.Kind = DiffRowKind::Changed;
        DiffWords(diff.NewLines[static_cast<size_t>(row.NewLine)],
                  diff.OldLines[static_cast<size_t>(row.OldLine)], options, row.NewWords, row.OldWords);
      } else {
        row.Kind = row.NewLine >= 0 ? DiffRowKind::NewOnly : DiffRowKind::OldOnly;
      }
      diff.Rows.push_back(std::move(row));
    }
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
