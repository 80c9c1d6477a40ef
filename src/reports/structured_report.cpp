#include "reports/structured_report.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/moved_files.h"
#include "engine/set_selection.h"
#include "model/masks.h"
#include "model/pump.h"
#include "model/terminate.h"

namespace vantorel {

namespace {

// The status words of the rows and the summary, by DiffStatus index, then the two that
// are not DiffStatus bits.
constexpr std::array<const char*, 8> kStatusWords{"identical", "crc-differs", "inserted", "deleted",
                                                  "newer",     "older",       "bigger",   "smaller"};
constexpr const char* kMovedWord = "moved";
constexpr const char* kUnreadableWord = "unreadable";
constexpr size_t kWordCount = 10;
constexpr size_t kMovedIx = 8;
constexpr size_t kUnreadableIx = 9;

// The length of the UTF-8 sequence at text[at], or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  uint32_t lowest = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, lowest = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, lowest = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, lowest = 0x10000;
  else
    return 0;
  if (at + length > text.size()) return 0;
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Calls put(sequence) for each valid UTF-8 sequence of text and put("\xEF\xBF\xBD")
// (U+FFFD) for each byte that does not begin one.
template <typename Put>
void ForEachCharacter(std::string_view text, Put put) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      put(std::string_view("\xEF\xBF\xBD"));
      ++at;
    } else {
      put(text.substr(at, length));
      at += length;
    }
  }
}

std::string HexCrc(uint32_t crc, int digits) {
  char text[9];
  std::snprintf(text, sizeof text, "%0*x", digits, static_cast<unsigned>(crc));
  return text;
}

const char* KindWord(uint8_t kind) {
  switch (kind) {
    case KindDirectory: return "directory";
    case KindZip: return "zip";
    case KindList: return "list";
    case KindNone: return "none";
    default: return "archive";
  }
}

// One side of a row as the reports give it.
struct SideFacts {
  bool Present = false;
  int64_t Size = 0;
  int64_t Time = 0;
  uint32_t Crc = 0;
};

// One line of the report: a row, or a moved pair as one.
struct ReportLine {
  std::string_view Path;     // the New name (the Old one when the file was deleted)
  std::string_view OldPath;  // a moved file's Old name; empty otherwise
  std::vector<size_t> Words;
  SideFacts New;
  SideFacts Old;
};

class StructuredWriter {
 public:
  StructuredWriter(AppState& state, ReportOutput& out, ReportFormat format, bool filtered)
      : state_(state),
        list_(*state.Comparison),
        out_(out),
        format_(format),
        filtered_(filtered),
        rowMask_(filtered ? static_cast<uint16_t>(list_.CompareMask & list_.ShowMask) : 0xFFFF),
        testMask_(filtered ? list_.CompareMask : 0xFFFF),
        startTime_(state.Clk.UnixSeconds() -
                   static_cast<int64_t>((state.Clk.TickMs() - state.StartTick) / 1000)) {
    if (state.Options.PairMoved && !state.ListMode) partners_ = MovedPartners(list_);
  }

  bool WriteAll(uint32_t& lastProgressTick) {
    if (format_ == ReportFormat::Csv) {
      Put("\"status\",\"path\",\"old_path\",\"new_size\",\"new_mtime\",\"new_crc32\",\"old_size\","
          "\"old_mtime\",\"old_crc32\"\r\n");
    } else if (format_ == ReportFormat::Json) {
      Put("{\n\"rows\": [");
    }
    const int32_t count = list_.Count();
    for (int32_t i = 0; i < count && !failed_; ++i) {
      CheckProgress(i, count, lastProgressTick);
      WriteRow(*list_.ItemAt(i));
      if (state_.AbortRequested) break;
    }
    if (failed_ || state_.AbortRequested) return false;
    if (format_ == ReportFormat::Json) {
      Put(linesWritten_ > 0 ? "\n],\n\"summary\": " : "],\n\"summary\": ");
      Put(SummaryObject());
      Put("\n}\n");
    } else if (format_ == ReportFormat::JsonLines) {
      Put("{\"summary\": " + SummaryObject() + "}\n");
    }
    return !failed_;
  }

  bool Failed() const { return failed_; }

 private:
  void Put(std::string_view piece) {
    if (!failed_ && !out_.Write(piece)) failed_ = true;
  }

  void CheckProgress(int32_t index, int32_t count, uint32_t& lastTick) {
    const uint32_t now = state_.Clk.TickMs();
    if (!IntervalExpired(now, lastTick, state_.ProgressInterval)) return;
    state_.Ui.SetReportProgressStatus2(std::to_string(static_cast<int64_t>(index) * 100 / count) +
                                       "% completed...");
    lastTick = now;
    PumpMessages(state_);
  }

  void WriteRow(const FileEntry& row) {
    const uint16_t s = row.Status;
    if ((s & testMask_) != (s & rowMask_)) return;  // a status the filter excludes
    const uint16_t f = s & rowMask_;
    ReportLine line;
    const auto partner = partners_.find(&row);
    if ((s & Moved) && partner != partners_.end()) {
      if (s & Deleted) return;  // shown with its New partner
      const FileEntry& old = *partner->second;
      line.Path = row.Name;
      line.OldPath = old.Name;
      line.Words.push_back(kMovedIx);
      line.New = {true, row.NewSize, row.NewTime, row.NewCrc};
      line.Old = {true, old.OldSize, old.OldTime, old.OldCrc};
    } else {
      line.Path = row.Name;
      // Names matched regardless of case: the Old file's own spelling, when it has another.
      if (!(s & (Inserted | Deleted)) && list_.OldNameOf(row) != row.Name)
        line.OldPath = list_.OldNameOf(row);
      for (size_t i = 0; i < 8; ++i)
        if (f & kStatusBits[i]) line.Words.push_back(i);
      if (!(s & Deleted)) line.New = {true, row.NewSize, row.NewTime, row.NewCrc};
      if (!(s & Inserted)) line.Old = {true, row.OldSize, row.OldTime, row.OldCrc};
    }
    if ((row.NewFlags | row.OldFlags) & Unreadable) line.Words.push_back(kUnreadableIx);
    for (size_t word : line.Words) ++counts_[word];
    if (format_ == ReportFormat::Csv)
      Put(CsvLine(line));
    else if (format_ == ReportFormat::Json)
      Put((linesWritten_ > 0 ? ",\n" : "\n") + JsonRow(line));
    else
      Put(JsonRow(line) + "\n");
    ++linesWritten_;
  }

  static std::string Word(size_t index) {
    if (index == kMovedIx) return kMovedWord;
    if (index == kUnreadableIx) return kUnreadableWord;
    return kStatusWords[index];
  }

  // The CRC of a side as hex text, or empty when the run computed none.
  std::string CrcText(uint32_t crc, uint8_t width) const {
    return state_.RunCrcKind == width ? HexCrc(crc, width == Crc32 ? 8 : 4) : std::string();
  }

  std::string CsvLine(const ReportLine& line) const {
    std::string words;
    for (size_t word : line.Words) {
      if (!words.empty()) words += ' ';
      words += Word(word);
    }
    std::string text = CsvField(words);
    for (const auto* field : {&line.Path, &line.OldPath}) {
      text += ',';
      text += CsvField(*field);
    }
    for (const SideFacts* side : {&line.New, &line.Old}) {
      if (!side->Present) {
        text += ",\"\",\"\",\"\"";
        continue;
      }
      for (const std::string& field :
           {std::to_string(side->Size), IsoUtcText(side->Time), CrcText(side->Crc, Crc32)}) {
        text += ',';
        text += CsvField(field);
      }
    }
    return text + "\r\n";
  }

  std::string JsonSide(const SideFacts& side) const {
    if (!side.Present) return "null";
    std::string text =
        "{\"size\": " + std::to_string(side.Size) + ", \"mtime\": " + JsonString(IsoUtcText(side.Time));
    const std::string crc32 = CrcText(side.Crc, Crc32);
    text += ", \"crc32\": " + (crc32.empty() ? std::string("null") : JsonString(crc32));
    if (state_.RunCrcKind == Crc16) text += ", \"crc16\": " + JsonString(CrcText(side.Crc, Crc16));
    return text + "}";
  }

  std::string JsonRow(const ReportLine& line) const {
    std::string text = "{\"path\": " + JsonString(line.Path);
    if (!line.OldPath.empty()) text += ", \"old_path\": " + JsonString(line.OldPath);
    text += ", \"status\": [";
    for (size_t i = 0; i < line.Words.size(); ++i) text += (i ? ", \"" : "\"") + Word(line.Words[i]) + "\"";
    return text + "], \"new\": " + JsonSide(line.New) + ", \"old\": " + JsonSide(line.Old) + "}";
  }

  std::string SetObject(Side side) const {
    const FileSet& set = SetOf(state_, side);
    if (side == Side::Old && state_.ListMode) return "null";
    return "{\"kind\": " + JsonString(KindWord(set.Kind)) + ", \"source\": " + JsonString(set.Source) + "}";
  }

  static std::string Flag(bool on) { return on ? "true" : "false"; }

  std::string WordList(uint16_t bitsLeftOut,
                       const std::array<std::pair<uint16_t, const char*>, 3>& groups) const {
    std::string text = "[";
    for (const auto& [bits, word] : groups)
      if (filtered_ && (bitsLeftOut & bits) == bits)
        text += std::string(text.size() > 1 ? ", " : "") + JsonString(word);
    return text + "]";
  }

  std::string SummaryObject() const {
    const Settings& o = state_.Options;
    std::string text = "{\"rows\": " + std::to_string(linesWritten_) + ", \"counts\": {";
    for (size_t i = 0; i < kWordCount; ++i)
      text += (i ? ", " : "") + JsonString(Word(i)) + ": " + std::to_string(counts_[i]);
    text += "}, \"files_compared\": " + std::to_string(list_.Count());
    text += ", \"sets\": {\"new\": " + SetObject(Side::New) + ", \"old\": " + SetObject(Side::Old) + "}";
    text += ", \"options\": {\"include_mask\": " +
            JsonString(state_.IncludeMask ? state_.IncludeMask->MaskText : "");
    text += ", \"exclude_mask\": " + JsonString(ExcludeMasksText(state_));
    text += ", \"recurse\": " + Flag(o.Recurse) + ", \"no_path\": " + Flag(o.NoPath) +
            ", \"quick\": " + Flag(o.Quick) + ", \"moved\": " + Flag(o.PairMoved) +
            ", \"filtered\": " + Flag(filtered_);
    text += ", \"excluded_statuses\": [";
    bool first = true;
    for (size_t i = 0; i < 8; ++i) {
      if (!filtered_ || (list_.ShowMask & kStatusBits[i])) continue;
      text += (first ? "" : ", ") + JsonString(kStatusWords[i]);
      first = false;
    }
    text += "], \"ignored\": " +
            WordList(static_cast<uint16_t>(~list_.CompareMask),
                     {{{CrcDiffers, "crc"}, {Newer | Older, "date"}, {Bigger | Smaller, "size"}}});
    text += "}, \"start\": " + JsonString(IsoUtcText(startTime_)) +
            ", \"end\": " + JsonString(IsoUtcText(state_.Clk.UnixSeconds()));
    text += ", \"exit_code\": " + std::to_string(ExitCodeFor(state_, false, list_.MatchingCount)) + "}";
    return text;
  }

  AppState& state_;
  ComparisonList& list_;
  ReportOutput& out_;
  const ReportFormat format_;
  const bool filtered_;
  const uint16_t rowMask_;
  const uint16_t testMask_;
  const int64_t startTime_;
  MovedPartnerMap partners_;
  std::array<int32_t, kWordCount> counts_{};
  int32_t linesWritten_ = 0;
  bool failed_ = false;
};

}  // namespace

std::string IsoUtcText(int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds time{std::chrono::seconds{seconds}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> clock{time - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  ForEachCharacter(text, [&out](std::string_view c) {
    const auto byte = static_cast<unsigned char>(c[0]);
    if (c.size() > 1) {
      out += c;
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  });
  return out + "\"";
}

std::string CsvField(std::string_view text) {
  std::string out = "\"";
  ForEachCharacter(text, [&out](std::string_view c) {
    if (c == "\"") out += '"';
    out += c;
  });
  return out + "\"";
}

bool WriteStructuredReport(AppState& state, ReportOutput& out, ReportFormat format, bool filtered,
                           uint32_t& lastProgressTick, bool& failed) {
  StructuredWriter writer(state, out, format, filtered);
  const bool complete = writer.WriteAll(lastProgressTick);
  failed = writer.Failed();
  return complete;
}

}  // namespace vantorel
