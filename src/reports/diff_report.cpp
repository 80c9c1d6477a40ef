#include "reports/diff_report.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "engine/moved_files.h"
#include "engine/set_selection.h"
#include "model/masks.h"
#include "model/pump.h"
#include "model/row_time.h"
#include "model/text_forms.h"
#include "platform/usable_cpus.h"
#include "reports/structured_report.h"
#include "sources/chunks_in_order.h"
#include "sources/list_file.h"

namespace vantorel {

namespace {

PrinterOutputFactory& InstalledPrinterFactory() {
  static PrinterOutputFactory factory;
  return factory;
}

// Indices of the DiffStatus bits, in their fixed order.
enum StatusIndex : int {
  kIdenticalIx = 0,
  kCrcDiffersIx = 1,
  kInsertedIx = 2,
  kDeletedIx = 3,
  kNewerIx = 4,
  kOlderIx = 5,
  kBiggerIx = 6,
  kSmallerIx = 7,
};

// The status words of the report, by DiffStatus index; the blank entries have the width
// of the word (long form) or one blank (short form).
constexpr const char* kLongWords[8] = {"Same       ", "CRC differs", "Inserted   ", "Deleted    ",
                                       "  Newer",     "  Older",     "  Bigger ",   "  Smaller"};
constexpr const char* kLetters[8] = {"=", "X", "I", "D", "N", "O", "B", "S"};
constexpr const char* kLongDiffers = "Differs    ";
constexpr const char* kShortDiffers = "X";
// A row with a half whose contents could not be read.
constexpr const char* kLongUnreadable = "Unreadable ";
constexpr const char* kShortUnreadable = "U";
// The one line of a moved pair (an Inserted and a Deleted row of the same contents).
constexpr const char* kLongMoved = "Moved      ";
constexpr const char* kShortMoved = "M";

// Letters of the "Exclude options" line, by DiffStatus index.
constexpr char kExcludeLetters[8] = {'=', 'C', 'I', 'D', 'N', 'O', 'B', 'S'};

constexpr uint16_t kDateBits = Newer | Older;
constexpr uint16_t kSizeBits = Bigger | Smaller;

std::string Blanks(size_t count) { return std::string(count, ' '); }

// text right-aligned in width characters; a longer text is kept whole.
std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : Blanks(width - text.size()) + text;
}

// The file name of a path, without its directory.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// index * 100 / count rounded to the nearest integer, halves to even.
int64_t PercentOf(int64_t index, int64_t count) {
  const int64_t scaled = index * 100;
  int64_t quotient = scaled / count;
  const int64_t twiceRemainder = 2 * (scaled % count);
  if (twiceRemainder > count || (twiceRemainder == count && quotient % 2 == 1)) ++quotient;
  return quotient;
}

// Writes one report into an output. Every piece goes to the output at once; the first
// output failure stops all further writing.
class ReportWriter {
 public:
  ReportWriter(AppState& state, ReportOutput& out, bool filtered)
      : state_(state),
        options_(state.Options),
        list_(*state.Comparison),
        out_(out),
        filtered_(filtered),
        rowMask_(filtered ? static_cast<uint16_t>(list_.CompareMask & list_.ShowMask) : 0xFFFF),
        testMask_(filtered ? list_.CompareMask : 0xFFFF),
        short_(options_.DiffShortStatus) {
    if (options_.PairMoved && !state.ListMode) ownPartners_ = MovedPartners(list_);
  }
  // A writer of some of whole's rows into out, with whole's settings and moved pairs.
  ReportWriter(const ReportWriter& whole, ReportOutput& out)
      : state_(whole.state_),
        options_(whole.options_),
        list_(whole.list_),
        out_(out),
        filtered_(whole.filtered_),
        rowMask_(whole.rowMask_),
        testMask_(whole.testMask_),
        short_(whole.short_),
        partners_(whole.partners_) {}

  // Writes the whole report; true when it was written to its end (no abort, no failure).
  bool WriteAll(uint32_t& lastProgressTick) {
    if (!options_.Batch) WriteHeader();
    const int32_t count = list_.Count();
    if (!out_.CarriesStyles() && count >= 2 * kRowsPerChunk) {
      if (!WriteRowsInChunks(lastProgressTick)) return false;
    } else {
      for (int32_t i = 0; i < count && !failed_; ++i) {
        CheckProgress(i, count, lastProgressTick);
        WriteRow(*list_.ItemAt(i));
        if (state_.AbortRequested) break;
      }
    }
    if (failed_ || state_.AbortRequested) return false;
    if (!options_.Batch) {
      WriteRule();
      if (options_.DiffAppendStatus) WriteSummary();
    }
    if (alteredNames_ > 0) Line(AlteredNamesLine(alteredNames_));
    return !failed_;
  }

  bool Failed() const { return failed_; }

 private:
  // Rows a worker thread formats at a time: about 100 KB of text.
  static constexpr int32_t kRowsPerChunk = 2048;

  // The row lines of an output without styles, made in chunks on worker threads (each
  // chunk by a writer of its own, counting its altered names and moved pairs) and written
  // in order: the same text as row by row, in a third of the time for 2,000,000 rows.
  bool WriteRowsInChunks(uint32_t& lastProgressTick) {
    const int32_t count = list_.Count();
    struct Counts {
      int32_t AlteredNames = 0;
      int32_t MovedLines = 0;
    };
    std::vector<Counts> counts(static_cast<size_t>((count + kRowsPerChunk - 1) / kRowsPerChunk));
    ChunkWork work;
    work.Format = [&](int32_t chunk, int32_t begin, int32_t end, std::string& text) {
      StringReportOutput lines(text);
      ReportWriter part(*this, lines);
      for (int32_t i = begin; i < end; ++i) part.WriteRow(*list_.ItemAt(i));
      counts[static_cast<size_t>(chunk)] = {part.alteredNames_, part.movedLines_};
    };
    work.Emit = [&](int32_t chunk, const std::string& text) {
      alteredNames_ += counts[static_cast<size_t>(chunk)].AlteredNames;
      movedLines_ += counts[static_cast<size_t>(chunk)].MovedLines;
      Put(text);
      return !failed_;
    };
    work.Poll = [&](int32_t rowsDone) {
      CheckProgress(rowsDone, count, lastProgressTick);
      return !state_.AbortRequested;
    };
    return MakeChunksInOrder(count, kRowsPerChunk, UsableCpus(), work) && !failed_;
  }

  void Put(std::string_view piece, int styleStatus = kPlainPiece) {
    if (!failed_ && !out_.Write(piece, styleStatus)) failed_ = true;
  }
  void EndLine() {
    if (!failed_ && !out_.EndLine()) failed_ = true;
  }
  // A line of the header or the summary; a source path or mask that holds a control
  // character must not make lines of its own.
  void Line(std::string_view text) {
    if (HasControlCharacters(text))
      Put(ControlCharactersShown(text));
    else
      Put(text);
    EndLine();
  }

  std::string_view Entry(int index) const { return short_ ? kLetters[index] : kLongWords[index]; }
  std::string_view BlankEntry(int index) const {
    static constexpr std::string_view kSpaces = "                ";
    return short_ ? kSpaces.substr(0, 1) : kSpaces.substr(0, std::strlen(kLongWords[index]));
  }

  void CheckProgress(int32_t index, int32_t count, uint32_t& lastTick) {
    const uint32_t now = state_.Clk.TickMs();
    if (!IntervalExpired(now, lastTick, state_.ProgressInterval)) return;
    state_.Ui.SetReportProgressStatus2(std::to_string(PercentOf(index, count)) + "% completed...");
    lastTick = now;
    PumpMessages(state_);
  }

  void WriteHeader() {
    Line("[Vantorel DIFF file]");
    Line("Version 1.1");
    if (state_.PathsStripped && !options_.Recurse)
      Line("WARNING : Subdirectories in archive were skipped. You should use -R.");
    Line("");
    Line(SideHeading(Side::New) + SideLabelText(state_, Side::New));
    Line(SideHeading(Side::Old) + SideLabelText(state_, Side::Old));
    Line("File Pattern     : " + state_.IncludeMask->MaskText);
    Line("Exclude Pattern  : " + ExcludeMasksText(state_));
    Line(RecursedLine());
    Line(ExcludeOptionsLine());
    Line(IgnoreOptionsLine());
    const LocalDateTime now = state_.Clk.Now();
    Line("Generated on     : " +
         GeneratedOnText(now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second));
    const int32_t listed = filtered_ ? list_.MatchingCount : list_.Count();
    Line("Files listed     : " + std::to_string(listed) + " of " + std::to_string(list_.Count()));
    if (options_.Quick) {
      Line("");
      Line("Note : \"Same\" files may be binary different (no CRC done)");
    }
    Line("");
    Line(ColumnHeader());
    WriteRule();
  }

  std::string SideHeading(Side side) const {
    const bool directory = SetOf(state_, side).Kind == KindDirectory;
    if (side == Side::New) return directory ? "New DIRECTORY    : " : "New ARCHIVE/LIST : ";
    return directory ? "Old DIRECTORY    : " : "Old ARCHIVE/LIST : ";
  }

  std::string RecursedLine() const {
    std::string text = "Recursed dirs    : ";
    if (options_.Recurse) {
      text += "Yes      Path stripped : ";
      text += options_.NoPath ? "Yes" : "No";
    } else {
      text += "No";
      if (state_.PathsStripped) text += " -->  WARNING : PATH information in a ZIP file was skipped.";
    }
    return text;
  }

  std::string ExcludeOptionsLine() const {
    std::string text = "Exclude options  : [";
    if (filtered_)
      for (int i = 0; i < 8; ++i)
        if (!(list_.ShowMask & kStatusBits[i])) text += kExcludeLetters[i];
    return text + "]";
  }

  std::string IgnoreOptionsLine() const {
    std::string text = "Ignore options   : [";
    if (filtered_) {
      if (!(list_.CompareMask & CrcDiffers)) text += 'C';
      if (!(list_.CompareMask & kDateBits)) text += 'D';
      if (!(list_.CompareMask & kSizeBits)) text += 'S';
    }
    return text + "]";
  }

  std::string ColumnHeader() const {
    std::string text;
    if (short_) {
      if (options_.DiffDatimStatus && options_.DiffSizeStatus) {
        text = "Stat ";
      } else {
        text = "St ";
        if (options_.DiffDatimStatus) text += ' ';
        if (options_.DiffSizeStatus) text += ' ';
      }
    } else {
      text = "Diff status";
      if (options_.DiffDatimStatus) text += Blanks(7);
      if (options_.DiffSizeStatus) text += Blanks(9);
      text += "  ";
    }
    if (options_.DiffDblColumn) text += "New name      ";
    if (options_.DiffSize) text += "New size    ";
    if (options_.DiffDate) text += "New Date/time   ";
    if (options_.DiffCRC) text += "New CRC   ";
    if (options_.DiffDblColumn) text += "Old name      ";
    if (options_.DiffSize) text += "Old Size    ";
    if (options_.DiffDate) text += "Old Date/time   ";
    if (options_.DiffCRC) text += "Old CRC   ";
    text += options_.DiffDblColumn ? "Directory" : "Full filename";
    return text;
  }

  void WriteRule() {
    std::string text;
    if (short_) {
      text = "-";
      if (options_.DiffDatimStatus) text += '-';
      if (options_.DiffSizeStatus) text += '-';
    } else {
      text = "-----------";
      if (options_.DiffDatimStatus) text += "  -----";
      if (options_.DiffSizeStatus) text += "  -------";
    }
    text += "  ";
    for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
      if (options_.DiffDblColumn) text += "------------  ";
      if (options_.DiffSize) text += "----------  ";
      if (options_.DiffDate) text += "--------------  ";
      if (options_.DiffCRC) text += "--------  ";
    }
    text += "---------";
    Line(text);
  }

  std::string_view StatusWord(uint16_t f) const {
    if (f & CrcDiffers) return Entry(kCrcDiffersIx);
    if (f & Inserted) return Entry(kInsertedIx);
    if (f & Deleted) return Entry(kDeletedIx);
    if (options_.Quick && (f & (kDateBits | kSizeBits))) return short_ ? kShortDiffers : kLongDiffers;
    return Entry(kIdenticalIx);
  }

  std::string CrcText(uint32_t crc) const {
    switch (state_.RunCrcKind) {
      case Crc32: return HexLong(crc);
      case Crc16: return "    " + HexWord(static_cast<uint16_t>(crc & 0xFFFF));
      default: return "00000000";
    }
  }

  // The first of the statuses in f, as a style index; plain when f has none of them.
  static int StyleOf(uint16_t f, DiffStatus first, int firstIndex, DiffStatus second, int secondIndex) {
    if (f & first) return firstIndex;
    if (f & second) return secondIndex;
    return kPlainPiece;
  }

  struct SideFields {
    int64_t Size;
    int64_t Time;
    uint32_t Crc;
  };

  // The name, size, date and CRC columns of one side; blanks of their width when the
  // side has no file. The Old side's size and date take the opposite status's style.
  void WriteSideColumns(Side side, bool present, const std::string& nameColumn, const SideFields& fields,
                        uint16_t f) {
    const bool isNew = side == Side::New;
    if (options_.DiffDblColumn) {
      if (present)
        Put(nameColumn + "  ", isNew ? StyleOf(f, CrcDiffers, kCrcDiffersIx, Inserted, kInsertedIx)
                                     : StyleOf(f, CrcDiffers, kCrcDiffersIx, Deleted, kDeletedIx));
      else
        Put(Blanks(14));
    }
    if (options_.DiffSize) {
      if (present)
        Put(RightAligned(std::to_string(fields.Size), 10) + "  ",
            isNew ? StyleOf(f, Bigger, kBiggerIx, Smaller, kSmallerIx)
                  : StyleOf(f, Bigger, kSmallerIx, Smaller, kBiggerIx));
      else
        Put(Blanks(12));
    }
    if (options_.DiffDate) {
      if (present)
        Put(ShortDateTimeText(times_.Of(fields.Time), options_.DateFormat) + "  ",
            isNew ? StyleOf(f, Newer, kNewerIx, Older, kOlderIx)
                  : StyleOf(f, Newer, kOlderIx, Older, kNewerIx));
      else
        Put(Blanks(16));
    }
    if (options_.DiffCRC) {
      if (present)
        Put(CrcText(fields.Crc) + "  ", (f & CrcDiffers) ? kCrcDiffersIx : kPlainPiece);
      else
        Put(Blanks(10));
    }
  }

  void WriteRow(const FileEntry& row) {
    const uint16_t s = row.Status;
    if ((s & testMask_) != (s & rowMask_)) return;  // a status the filter excludes
    const uint16_t f = s & rowMask_;                // without the ignored differences

    // A name with control characters is shown with "?" for each (and counted), so that
    // it cannot end its line early or drive the terminal that shows the report.
    std::string_view name = row.Name;
    std::string shownName;
    if (HasControlCharacters(name)) {
      shownName = ControlCharactersShown(name);
      name = shownName;
      ++alteredNames_;
    }

    // A moved pair is one line, at the place of its New row: "old -> new". A bare list
    // of names keeps both names, each where it sorts, so that every line is a name.
    const FileEntry* movedFrom = nullptr;
    if ((s & Moved) && !options_.Batch) {
      const auto partner = partners_->find(&row);
      if (partner != partners_->end()) {
        if (s & Deleted) return;
        movedFrom = partner->second;
      }
    }
    if (movedFrom) {
      WriteMovedLine(row, *movedFrom, name);
      return;
    }

    if (options_.Batch) {
      Line(name);
      return;
    }

    if (((row.NewFlags | row.OldFlags) & Unreadable) != 0)
      Put(short_ ? kShortUnreadable : kLongUnreadable);
    else
      Put(StatusWord(f));
    if (options_.DiffDatimStatus)
      Put((f & Older) ? Entry(kOlderIx) : (f & Newer) ? Entry(kNewerIx) : BlankEntry(kNewerIx));
    if (options_.DiffSizeStatus)
      Put((f & Bigger) ? Entry(kBiggerIx) : (f & Smaller) ? Entry(kSmallerIx) : BlankEntry(kBiggerIx));
    Put("  ");

    // The name columns and the directory are only worked out when they are shown: for
    // most reports a row is its status and its name.
    std::string directory, nameColumn;
    if (options_.DiffDblColumn) NameColumn(name, directory, nameColumn);

    WriteSideColumns(Side::New, !(s & Deleted), nameColumn, {row.NewSize, row.NewTime, row.NewCrc}, f);
    WriteSideColumns(Side::Old, !(s & Inserted), nameColumn, {row.OldSize, row.OldTime, row.OldCrc}, f);

    if (options_.DiffDblColumn)
      Put(directory);
    else
      Put(name, (f & CrcDiffers) ? kCrcDiffersIx
                : (f & Inserted) ? kInsertedIx
                : (f & Deleted)  ? kDeletedIx
                                 : kPlainPiece);
    EndLine();
  }

  // The line of a moved pair: the New row's name and side, the Old row's name and side.
  void WriteMovedLine(const FileEntry& row, const FileEntry& old, std::string_view shownNewName) {
    std::string_view oldName = old.Name;
    std::string shownOldName;
    if (HasControlCharacters(oldName)) {
      shownOldName = ControlCharactersShown(oldName);
      oldName = shownOldName;
      ++alteredNames_;
    }
    const std::string pairText = std::string(oldName) + " -> " + std::string(shownNewName);
    ++movedLines_;
    Put(short_ ? kShortMoved : kLongMoved, kInsertedIx);
    if (options_.DiffDatimStatus) Put(BlankEntry(kNewerIx));
    if (options_.DiffSizeStatus) Put(BlankEntry(kBiggerIx));
    Put("  ");
    std::string newDirectory, newColumn, oldDirectory, oldColumn;
    NameColumn(shownNewName, newDirectory, newColumn);
    NameColumn(oldName, oldDirectory, oldColumn);
    const uint16_t f = Inserted | Deleted;
    WriteSideColumns(Side::New, true, newColumn, {row.NewSize, row.NewTime, row.NewCrc}, f);
    WriteSideColumns(Side::Old, true, oldColumn, {old.OldSize, old.OldTime, old.OldCrc}, f);
    if (options_.DiffDblColumn)
      Put(oldDirectory == newDirectory ? newDirectory : oldDirectory + " -> " + newDirectory);
    else
      Put(pairText, kInsertedIx);
    EndLine();
  }

  // The directory of name and its base name and extension as the name columns show them.
  static void NameColumn(std::string_view name, std::string& directory, std::string& column) {
    std::string base, extension;
    SplitPath(name, directory, base, extension);
    if (extension.size() < 4) extension += Blanks(4 - extension.size());
    // Right-aligned so that the dots of the names line up; a long name widens its column.
    column = RightAligned(base + extension, 12);
  }

  void WriteSummary() {
    auto counts = filtered_ ? state_.MatchingCounts : state_.TotalCounts;
    // A moved pair is one Moved file, neither Inserted nor Deleted.
    counts[kInsertedIx] -= movedLines_;
    counts[kDeletedIx] -= movedLines_;
    auto count = [](int32_t n) { return RightAligned(std::to_string(n), 5); };
    const int32_t compared = filtered_ ? list_.MatchingCount : list_.Count();
    Line("");
    Line("Status of comparison       Identical   : " + count(counts[kIdenticalIx]) +
         "       Older       : " + count(counts[kOlderIx]));
    Line("--------------------       CRC differs : " + count(counts[kCrcDiffersIx]) +
         "       Newer       : " + count(counts[kNewerIx]));
    Line("Files compared : " + count(compared) + "     Inserted    : " + count(counts[kInsertedIx]) +
         "       Bigger      : " + count(counts[kBiggerIx]));
    Line("                           Deleted     : " + count(counts[kDeletedIx]) +
         "       Smaller     : " + count(counts[kSmallerIx]));
    if (options_.PairMoved) Line("                           Moved       : " + count(movedLines_));
  }

  AppState& state_;
  const Settings& options_;
  ComparisonList& list_;
  ReportOutput& out_;
  const bool filtered_;
  const uint16_t rowMask_;
  const uint16_t testMask_;
  const bool short_;
  MovedPartnerMap ownPartners_;                      // the moved pairs, when they are paired
  const MovedPartnerMap* partners_ = &ownPartners_;  // the whole report's
  int32_t movedLines_ = 0;                           // moved pairs written
  bool failed_ = false;
  int32_t alteredNames_ = 0;  // rows written whose names hold control characters
  PackedLocalTimes times_;
};

}  // namespace

void SetPrinterOutputFactory(PrinterOutputFactory factory) { InstalledPrinterFactory() = std::move(factory); }

std::string AlteredNamesLine(int32_t count) {
  return std::to_string(count) + (count == 1 ? " name" : " names") + " with control characters shown with ?";
}

std::string ReportOpenErrorText(const std::string& target) { return "Error writing to :\r" + target; }

std::string ReportWriteErrorText(const std::string& target, const std::string& systemText) {
  return ReportOpenErrorText(target) + "\r" + systemText;
}

bool WriteDiffReport(AppState& state, const std::string& target, bool toPrinter,
                     ReportOutput* printerOutput) {
  UserInterface& ui = state.Ui;
  state.AbortRequested = false;
  uint32_t lastProgressTick = state.Clk.TickMs();
  const bool filtered = toPrinter ? state.Options.FilterPrint : state.Options.FilterSave;

  if (!toPrinter && !AskOverwrite(state, target)) {
    ui.MessageBox(BoxType::Warning, kReportNotSaved, Buttons::Ok);
    return false;
  }

  std::unique_ptr<ReportOutput> owned;
  ReportOutput* out = printerOutput;
  if (!toPrinter) {
    owned = std::make_unique<FileReportOutput>(state.Fs, target);
    out = owned.get();
  } else if (!out && InstalledPrinterFactory()) {
    owned = InstalledPrinterFactory()(state);
    out = owned.get();
  }
  if (!out || !out->Open()) {
    ui.MessageBox(BoxType::Error, ReportOpenErrorText(target), Buttons::Ok);
    return false;
  }

  if (toPrinter)
    ui.SetReportProgress("Printing", out->DeviceName());
  else
    ui.SetReportProgress("Saving", "Saving " + FileNameOf(target));
  ui.SetReportProgressStatus2("...");
  ui.SetReportProgressButton(ProgressButton::Abort);
  ui.ShowReportProgress(DialogShow::Modeless);

  const ReportFormat format = toPrinter ? ReportFormat::Text : state.Options.DiffFormat;
  ReportWriter writer(state, *out, filtered);
  bool complete = false;
  bool structuredFailed = false;
  try {
    if (format == ReportFormat::Text)
      complete = writer.WriteAll(lastProgressTick);
    else
      complete = WriteStructuredReport(state, *out, format, filtered, lastProgressTick, structuredFailed);
  } catch (...) {
    // Whatever ends the report, the output is ended and the dialog goes away; a file
    // keeps what it held before.
    out->Abandon();
    ui.ShowReportProgress(DialogShow::Hidden);
    throw;
  }
  // Closed before the final dialog: a buffered file only now knows whether every byte
  // reached the disk, and the file is complete while the user reads the dialog.
  const bool closed = out->Close();
  const bool outputFailed = writer.Failed() || structuredFailed || !closed;

  ui.SetReportProgressStatus2(state.AbortRequested ? kReportInterrupted : kReportCompleted);
  ui.ShowReportProgress(DialogShow::Hidden);
  ui.SetReportProgressButton(ProgressButton::Close);
  if (!state.Options.AutoMode) ui.ShowReportProgress(DialogShow::Modal);

  if (outputFailed) {
    ui.MessageBox(BoxType::Error, ReportWriteErrorText(target, out->LastError()), Buttons::Ok);
    return false;
  }
  if (!complete) return false;
  state.ResultSaved = true;
  return true;
}

}  // namespace vantorel
