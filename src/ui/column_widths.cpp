#include "ui/column_widths.h"

#include <QString>
#include <algorithm>

#include "engine/row_parts.h"
#include "reports/grid_cells.h"

namespace vantorel {

namespace {

// Orders a heap with the smallest estimate on top.
constexpr auto kLargerEstimateFirst = [](const auto& a, const auto& b) { return a.Estimate > b.Estimate; };

// The blanks GridFileName puts before a name with a fixed-pitch font.
int AlignmentBlanks(std::string_view file) {
  const size_t dot = file.rfind('.');
  return std::max(0, 8 - CharacterCount(dot == std::string_view::npos ? file : file.substr(0, dot)));
}

}  // namespace

WidestText::WidestText(const QFontMetrics& metrics, size_t candidates)
    : metrics_(metrics), limit_(std::max<size_t>(1, candidates)) {
  for (int c = 0; c < 128; ++c) ascii_[static_cast<size_t>(c)] = metrics.horizontalAdvance(QChar(c));
  other_ = std::max(metrics.maxWidth(), metrics.horizontalAdvance(QChar('W')));
  widestByte_ = std::max(other_, *std::max_element(ascii_.begin(), ascii_.end()));
  best_.reserve(limit_);
}

int WidestText::Estimate(std::string_view text, int leadingBlanks) const {
  int width = leadingBlanks * ascii_[' '];
  for (unsigned char c : text) {
    if (c < 0x80)
      width += ascii_[c];
    else if ((c & 0xC0) != 0x80)  // the first byte of a multi-byte character
      width += other_;
  }
  return width;
}

void WidestText::Add(std::string_view text, int leadingBlanks) {
  // A text too short to beat the candidates even in the widest characters is not read.
  if (best_.size() == limit_ &&
      static_cast<int64_t>(text.size()) * widestByte_ + int64_t{leadingBlanks} * ascii_[' '] <=
          best_.front().Estimate)
    return;
  Offer({Estimate(text, leadingBlanks), leadingBlanks, text});
}

void WidestText::Take(const WidestText& other) {
  for (const Candidate& candidate : other.best_) Offer(candidate);
}

void WidestText::Offer(const Candidate& candidate) {
  if (best_.size() < limit_) {
    best_.push_back(candidate);
    std::push_heap(best_.begin(), best_.end(), kLargerEstimateFirst);
  } else if (candidate.Estimate > best_.front().Estimate) {
    std::pop_heap(best_.begin(), best_.end(), kLargerEstimateFirst);
    best_.back() = candidate;
    std::push_heap(best_.begin(), best_.end(), kLargerEstimateFirst);
  }
}

int WidestText::Width() const {
  int widest = 0;
  for (const Candidate& c : best_) {
    const QString shown = QString(c.Blanks, ' ') + QString::fromUtf8(c.Text.data(), qsizetype(c.Text.size()));
    widest = std::max(widest, metrics_.horizontalAdvance(shown));
  }
  return widest;
}

ContentWidths MeasureContentWidths(const ChunkList<FileEntry>& shown, int32_t rows, bool fixedPitch,
                                   const QFontMetrics& metrics) {
  const size_t n = static_cast<size_t>(std::max(0, std::min(rows, shown.Count())));
  // Many rows are estimated on several threads, each part with finders of its own (they
  // read only their tables of advances); the font measures the best of them all here.
  const size_t parts = RowPartsFor(n);
  const WidestText none(metrics);
  std::vector<WidestText> names(parts, none), directories(parts, none);
  std::vector<int64_t> largest(parts, 0);
  VisitRowParts(n, parts, [&](size_t part, size_t begin, size_t end) {
    // The part's finders and largest size are worked on through locals and handed back at
    // the end: neighbouring elements of the vectors share cache lines between threads.
    WidestText partNames = names[part], partDirectories = directories[part];
    int64_t partLargest = 0;
    std::string_view lastDirectory;  // rows in name order come a directory at a time
    for (size_t r = begin; r < end; ++r) {
      // The rows shown lie anywhere in memory (sorted, or the Old side's own rows among
      // the New side's), and each row and then its name would be a cache miss waited
      // for: the row 16 ahead and the name 8 ahead are asked for early.
      if (r + 16 < end) __builtin_prefetch(shown.ItemAt(static_cast<int32_t>(r + 16)));
      if (r + 8 < end) __builtin_prefetch(shown.ItemAt(static_cast<int32_t>(r + 8))->Name.data());
      const FileEntry& e = *shown.ItemAt(static_cast<int32_t>(r));
      const std::string_view name = e.Name;
      const size_t slash = name.rfind('/');
      const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
      partNames.Add(file, fixedPitch ? AlignmentBlanks(file) : 0);
      if (slash != std::string_view::npos && name.substr(0, slash) != lastDirectory) {
        lastDirectory = name.substr(0, slash);
        partDirectories.Add(lastDirectory);
      }
      partLargest = std::max({partLargest, e.NewSize, e.OldSize});
    }
    names[part].Take(partNames);
    directories[part].Take(partDirectories);
    largest[part] = partLargest;
  });
  for (size_t part = 1; part < parts; ++part) {
    names[0].Take(names[part]);
    directories[0].Take(directories[part]);
  }
  return {names[0].Width(), directories[0].Width(),
          DecimalDigits(*std::max_element(largest.begin(), largest.end()))};
}

}  // namespace vantorel
