#include "ui/column_widths.h"

#include <QString>
#include <algorithm>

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
  const Candidate candidate{Estimate(text, leadingBlanks), leadingBlanks, text};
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
  WidestText names(metrics), directories(metrics);
  int64_t largest = 0;
  rows = std::min(rows, shown.Count());
  for (int32_t r = 0; r < rows; ++r) {
    const FileEntry& e = *shown.ItemAt(r);
    const size_t slash = e.Name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? e.Name : e.Name.substr(slash + 1);
    names.Add(file, fixedPitch ? AlignmentBlanks(file) : 0);
    if (slash != std::string_view::npos) directories.Add(e.Name.substr(0, slash));
    largest = std::max({largest, e.NewSize, e.OldSize});
  }
  return {names.Width(), directories.Width(), DecimalDigits(largest)};
}

}  // namespace vantorel
