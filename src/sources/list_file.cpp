#include "sources/list_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "model/masks.h"
#include "model/pump.h"
#include "model/row_time.h"
#include "model/set_kind_names.h"
#include "model/text_forms.h"
#include "platform/text_file.h"
#include "platform/usable_cpus.h"
#include "sources/batch_writer.h"
#include "sources/chunks_in_order.h"
#include "sources/names.h"

namespace vantorel {

namespace {

constexpr const char* kLineEnd = "\r\n";
// List lines a worker thread formats at a time: about 160 KB of text.
constexpr int32_t kListRowsPerChunk = 2048;
constexpr const char* kClosingLineStart = "---------- ";
constexpr size_t kSizeColumns = 10;
// From the end of the size field: blank, date (8), blank, time (8), blank, CR16 (4),
// blank, CRC32 (8), blank, then the name.
constexpr size_t kDateOffset = 1;
constexpr size_t kTimeOffset = 10;
constexpr size_t kCr16Offset = 19;
constexpr size_t kCrc32Offset = 24;
constexpr size_t kNameOffset = 33;
constexpr size_t kReadBlock = 64 * 1024;
// Longer than any entry line can be (a ZIP name holds at most 65,535 bytes).
constexpr size_t kMaxLineLength = 1024 * 1024;
// The header of a list, up to its first dashed line, is a few hundred bytes; a file that
// has not shown it within this many bytes is no list.
constexpr int64_t kMaxHeaderLength = 64 * 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A two-digit field at pos, or -1 when it is not a number.
int TwoDigits(std::string_view line, size_t pos) {
  if (pos + 2 > line.size() || !IsDigit(line[pos]) || !IsDigit(line[pos + 1])) return -1;
  return (line[pos] - '0') * 10 + (line[pos + 1] - '0');
}

std::string_view FieldAt(std::string_view line, size_t pos, size_t length) {
  if (pos >= line.size()) return {};
  return line.substr(pos, length);
}

// The entry names are relative paths; a hand-made list may hold an absolute one.
std::string_view WithoutLeadingSeparators(std::string_view name) {
  while (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.remove_prefix(1);
  return name;
}

bool IsSixteenBitKind(uint8_t kind) { return kind == KindLha || kind == KindZoo || kind == KindArc; }

// A name that a list line can carry back unchanged and show as it is: a line break would
// end the line inside the name, other control characters would reach the terminal of
// whoever looks at the list (and shown as "?" the name would read back as another file),
// and the reader takes every backslash for a directory separator.
bool ListCanHold(std::string_view name) {
  return name.find('\\') == std::string_view::npos && !HasControlCharacters(name);
}

// The box that names the files a list or batch file had to leave out; control
// characters show as "?" so that each name stays on its own line.
constexpr size_t kLeftOutShown = 10;

std::string LeftOutText(const std::vector<std::string>& names, bool batch) {
  std::string text = std::to_string(names.size()) + (names.size() == 1 ? " file was" : " files were");
  text += batch ? " left out of the batch file: a command line never holds a name with control characters, "
                  "an absolute name or a \"..\" component."
                : " left out of the list: a list line cannot hold a name with control characters or a "
                  "backslash.";
  for (size_t i = 0; i < names.size() && i < kLeftOutShown; ++i) {
    text += '\r';
    text += ControlCharactersShown(names[i]);
  }
  if (names.size() > kLeftOutShown) text += "\r...";
  return text;
}

bool FileExists(AppState& state, const std::string& name) {
  FileInfo info;
  if (!state.Fs.Stat(name, info)) return false;
  return info.Type != EntryType::Directory && info.Type != EntryType::DirectoryLink;
}

std::string RecursedDirsText(const AppState& state) {
  if (state.Options.Recurse)
    return std::string("Yes      Path stripped : ") + (state.Options.NoPath ? "Yes" : "No");
  std::string text = "No";
  if (state.PathsStripped) text += ". -->  WARNING : PATH information in a ZIP file was skipped.";
  return text;
}

std::string HeaderText(AppState& state, Side side) {
  const FileSet& set = SetOf(state, side);
  const LocalDateTime now = state.Clk.Now();
  const std::string label = set.Suffix.size() > 2 ? set.Suffix.substr(2) : std::string();
  std::string text;
  // A source path or mask holding a line break must not make lines of its own.
  auto line = [&text](const std::string& content) {
    text += ControlCharactersShown(content);
    text += kLineEnd;
  };
  line(kListHeaderLine);
  line("");
  line(".Version 1.1");
  line(std::string(set.Kind == KindDirectory ? ".Source (DIRECTORY) : " : ".Source (ARCHIVE)   : ") +
       state.Fs.NetworkPath(set.Source));
  line(".Source label       : " + label);
  line(".File pattern       : " + state.IncludeMask->MaskText);
  line(".Exclude mask       : " + ExcludeMasksText(state));
  line(".Recursed dirs      : " + RecursedDirsText(state));
  line(".Source format      : " + std::to_string(set.Kind) + " (" + SetKindName(set.Kind) + ")");
  line(std::string(".Quick mode         : ") + (state.Options.Quick ? "Yes" : "No"));
  line(".Generated on       : " +
       GeneratedOnText(now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second));
  line("");
  line("Size       Date     Time     CR16 CRC32    Filename");
  line(kListDashLine);
  return text;
}

// The list body: the header, one line per saved row, the closing lines. False when a
// write fails.
bool WriteListFile(AppState& state, OutputFile& out, Side side, std::vector<std::string>& leftOut) {
  if (!out.Write(HeaderText(state, side))) return false;
  const ComparisonList& rows = *state.Comparison;
  const bool isNew = side == Side::New;
  // What each chunk of rows left out, and how many lines it has; the chunks are made on
  // worker threads when there are many rows, and only read the rows and the options.
  struct Chunk {
    std::vector<std::string> LeftOut;
    int32_t Written = 0;
  };
  std::vector<Chunk> chunks(static_cast<size_t>((rows.Count() + kListRowsPerChunk - 1) / kListRowsPerChunk));
  int32_t written = 0;
  ChunkWork work;
  work.Format = [&](int32_t index, int32_t begin, int32_t end, std::string& text) {
    Chunk& chunk = chunks[static_cast<size_t>(index)];
    PackedLocalTimes times;
    for (int32_t i = begin; i < end; ++i) {
      const FileEntry& row = *rows.ItemAt(i);
      if (!RowSavedFor(state, row, side)) continue;
      if (!ListCanHold(row.Name)) {
        chunk.LeftOut.emplace_back(row.Name);
        continue;
      }
      AppendListEntryLine(text, isNew ? row.NewSize : row.OldSize,
                          times.Of(isNew ? row.NewTime : row.OldTime), state.ListMode ? row.Status : 0,
                          isNew ? row.NewCrc : row.OldCrc, row.Name);
      text += kLineEnd;
      ++chunk.Written;
    }
  };
  work.Emit = [&](int32_t index, const std::string& text) {
    Chunk& chunk = chunks[static_cast<size_t>(index)];
    for (std::string& name : chunk.LeftOut) leftOut.push_back(std::move(name));
    written += chunk.Written;
    return out.Write(text);
  };
  if (!MakeChunksInOrder(rows.Count(), kListRowsPerChunk, UsableCpus(), work)) return false;
  return out.Write(std::string(kListDashLine) + kLineEnd + std::to_string(written) + " files listed." +
                   kLineEnd);
}

int ProgressPercent(const ListReader& list) {
  if (list.Length() <= 0) return 100;
  const double share = static_cast<double>(list.Consumed()) / static_cast<double>(list.Length());
  return static_cast<int>(std::lround(std::min(share, 1.0) * 100.0));
}

}  // namespace

std::unique_ptr<OutputFile> CreateSavedFile(FileSystem& fs, const std::string& name, std::string& error) {
  if (name == kStandardOutputName) {
    std::unique_ptr<OutputFile> out = fs.Create(kStandardOutputDevice, CreateMode::Truncate);
    if (!out) error = fs.LastError();
    return out;
  }
  FileInfo info;
  const bool exists = fs.Stat(name, info);
  std::unique_ptr<OutputFile> out;
  // /dev/stdout or /proc/self/fd/1 may lead to a regular file (a redirection), which a
  // rename would replace rather than write.
  const bool kernelPath = name.rfind("/dev/", 0) == 0 || name.rfind("/proc/", 0) == 0;
  if ((exists && info.Type == EntryType::Special) || kernelPath) {
    out = fs.Create(name, CreateMode::Truncate);
  } else {
    out = fs.Create(name, CreateMode::Atomic);
    if (!out && exists && info.Type == EntryType::File) out = fs.Create(name, CreateMode::Truncate);
  }
  if (!out) error = fs.LastError();
  return out;
}

bool AskOverwrite(AppState& state, const std::string& name) {
  if (state.Options.AutoMode || !state.Options.ConfirmOverwrite || !FileExists(state, name)) return true;
  const Answer answer = state.Ui.MessageBox(
      BoxType::Warning, "File already exists : \r\r" + name + "\r\r" + "Do you want to overwrite it ?\r",
      Buttons::YesCancel);
  return answer == Answer::Yes;
}

bool SaveSetAs(AppState& state, const std::string& name, int mode) {
  if (mode < kSaveNewList || mode > kSaveOldBatch) return false;
  if (!AskOverwrite(state, name)) {
    state.Ui.MessageBox(BoxType::Error, "File was not saved.", Buttons::Ok);
    return false;
  }
  std::string error;
  std::unique_ptr<OutputFile> out = CreateSavedFile(state.Fs, name, error);
  if (!out) {
    state.Ui.MessageBox(BoxType::Error, "Error writing :\r" + name + "\r" + error, Buttons::Ok);
    return false;
  }
  const Side side = mode == kSaveNewList || mode == kSaveNewBatch ? Side::New : Side::Old;
  std::vector<std::string> leftOut;
  const bool batch = mode == kSaveNewBatch || mode == kSaveOldBatch;
  const bool written =
      batch ? WriteBatchFile(state, *out, side, leftOut) : WriteListFile(state, *out, side, leftOut);
  // Close reports a failure of the buffered writes that were still pending.
  if (!written || !out->Close()) {
    error = out->LastError();
    out->Discard();
    state.Ui.MessageBox(BoxType::Error, "Error writing :\r" + name + "\r" + error, Buttons::Ok);
    return false;
  }
  state.ResultSaved = true;
  // Rows that could not be written are never lost silently, in automode neither.
  if (!leftOut.empty()) state.Ui.MessageBox(BoxType::Warning, LeftOutText(leftOut, batch), Buttons::Ok);
  if (!state.Options.AutoMode)
    state.Ui.MessageBox(BoxType::Information, name + "\r\r" + "has been saved succesfully.\r", Buttons::Ok);
  return true;
}

bool IsListHeader(std::string_view firstLine) { return WithoutByteOrderMark(firstLine) == kListHeaderLine; }

std::string ListEntryLine(int64_t size, int32_t dateTime, uint16_t crc16, uint32_t crc32,
                          std::string_view name) {
  std::string line;
  AppendListEntryLine(line, size, dateTime, crc16, crc32, name);
  return line;
}

void AppendListEntryLine(std::string& line, int64_t size, int32_t dateTime, uint16_t crc16, uint32_t crc32,
                         std::string_view name) {
  char digits[24];
  const size_t length = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, size).ptr - digits);
  if (length < kSizeColumns) line.append(kSizeColumns - length, ' ');
  line.append(digits, length);
  line += ' ';
  AppendListDateTime(line, dateTime);
  line += ' ';
  AppendHex(line, crc16, 4);
  line += ' ';
  AppendHex(line, crc32, 8);
  line += ' ';
  line += name;
}

bool ParseListEntryLine(std::string_view line, ListLineFields& fields) {
  // The size: blanks, an optional sign and digits that start within the first 10
  // columns and end at column 10 or, for a number wider than the column, further right.
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  const size_t digitsStart = i;
  uint64_t magnitude = 0;
  for (; i < line.size() && IsDigit(line[i]); ++i) {
    const uint64_t digit = static_cast<uint64_t>(line[i] - '0');
    if (magnitude > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  if (i == digitsStart || digitsStart >= kSizeColumns || i < kSizeColumns) return false;
  const size_t base = i;

  const int year = TwoDigits(line, base + kDateOffset);
  const int month = TwoDigits(line, base + kDateOffset + 3);
  const int day = TwoDigits(line, base + kDateOffset + 6);
  const int hour = TwoDigits(line, base + kTimeOffset);
  const int minute = TwoDigits(line, base + kTimeOffset + 3);
  const int second = TwoDigits(line, base + kTimeOffset + 6);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return false;

  fields.Size = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  fields.DateTime = PackDosDateTime(year >= 80 ? 1900 + year : 2000 + year, month, day, hour, minute, second);
  fields.Crc16 = HexToWord(FieldAt(line, base + kCr16Offset, 4));
  fields.Crc32 = HexToLong(FieldAt(line, base + kCrc32Offset, 8));
  fields.Name = FieldAt(line, base + kNameOffset, std::string_view::npos);
  return true;
}

ListReader::ListReader(std::string path, std::unique_ptr<InputFile> file)
    : path_(std::move(path)), file_(std::move(file)), buffer_(new char[kReadBlock]) {
  length_ = file_->Size();
}

ListReader::~ListReader() { Close(); }

void ListReader::Close() {
  if (file_) file_->Close();
  file_.reset();
}

bool ListReader::Fill() {
  if (eof_ || !file_) return false;
  const int64_t n = file_->Read(buffer_.get(), kReadBlock);
  if (n < 0) {
    failure_ = "Error reading " + path_ + "\r" + file_->LastError();
    eof_ = true;
    return false;
  }
  if (n == 0) {
    eof_ = true;
    return false;
  }
  pos_ = 0;
  end_ = static_cast<size_t>(n);
  return true;
}

bool ListReader::ReadLine(std::string& line) {
  return ReadLineWithin(line, std::numeric_limits<int64_t>::max());
}

bool ListReader::ReadLineWithin(std::string& line, int64_t limit) {
  line.clear();
  bool any = false;
  bool overlong = false;
  for (;;) {
    if (consumed_ >= limit) return false;
    if (pos_ == end_ && !Fill()) break;
    any = true;
    const char* start = buffer_.get() + pos_;
    const size_t room =
        static_cast<size_t>(std::min<int64_t>(limit - consumed_, static_cast<int64_t>(end_ - pos_)));
    const char* stop = start + room;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', room));
    const char* pieceEnd = lf ? lf : stop;
    const size_t piece = static_cast<size_t>(pieceEnd - start);
    if (!overlong && line.size() + piece <= kMaxLineLength) {
      line.append(start, piece);
    } else {
      overlong = true;
      line.clear();
    }
    consumed_ += static_cast<int64_t>(piece);
    pos_ += piece;
    if (lf) {
      ++pos_;
      ++consumed_;
      break;
    }
  }
  if (!failure_.empty()) return false;  // a line cut short by the failure is no line
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool ReadListEntry(AppState& state, ListReader& list, Side side) {
  UpdateProgress(state, true, side, ProgressPercent(list));
  list.ClosingLineSeen = false;
  std::string line;
  ListLineFields fields;
  while (list.ReadLine(line)) {
    if (line.rfind(kClosingLineStart, 0) == 0) {
      list.ClosingLineSeen = true;
      return false;
    }
    if (!ParseListEntryLine(line, fields)) continue;
    ScratchEntry& scratch = *state.Scratch;
    scratch.Name = EntryName(state, WithoutLeadingSeparators(fields.Name), true);
    // A line without a file name (or naming a directory) is no entry.
    if (scratch.Name.empty() || scratch.Name.back() == '/') continue;
    const bool sixteenBit = IsSixteenBitKind(state.NewSet.Kind) || IsSixteenBitKind(state.OldSet.Kind);
    scratch.Time = SecondsOfPackedLocalTime(fields.DateTime);
    scratch.Flags |= TimeCoarse;  // a list line holds a DOS time
    scratch.Size = fields.Size;
    scratch.Crc = sixteenBit ? fields.Crc16 : fields.Crc32;
    scratch.Attr = 0;
    if (state.ListMode) scratch.Status = fields.Crc16;
    return true;
  }
  return false;
}

ReadStatus ReadListFile(AppState& state, Side side, RowSink& sink) {
  const std::string source = SetOf(state, side).Source;
  const bool standardInput = source == kStandardInputName;
  const std::string path = standardInput ? kStandardInputCaption : source;
  std::unique_ptr<InputFile> file = standardInput ? state.Fs.OpenStandardInput() : state.Fs.OpenRead(path);
  if (!file && standardInput)
    return ReadStatus::Failed("Error opening standard input : " + state.Fs.LastError());
  if (!file) return ReadStatus::Failed("Error opening " + path);
  ListReader list(path, std::move(file));
  const std::string sideWord = SideWord(side);
  // A read failure is reported as itself, whatever the line that was being looked for.
  auto failed = [&list](std::string message) {
    return ReadStatus::Failed(list.Failure().empty() ? std::move(message) : list.Failure());
  };

  // The header is read within a bound, so that a large file that is no list (one long
  // line, or no dashed line) is refused at once and in little memory.
  std::string line;
  if (!list.ReadLineWithin(line, kMaxHeaderLength) || !IsListHeader(line))
    return failed("Can't find Vantorel header ([Plexo LIST]) in first line");
  // Only the whole dashed line opens the table: a header line that merely holds "--- "
  // (a source path, a mask) does not.
  do {
    if (!list.ReadLineWithin(line, kMaxHeaderLength))
      return failed("Error in " + sideWord + " listing.\r(no file ?)");
  } while (line != kListDashLine);

  if (!ReadListEntry(state, list, side)) {
    // A list saved with no entries closes its table at once: an empty set. One that ends
    // before its closing line is damaged.
    if (!list.ClosingLineSeen) return failed("Error in " + sideWord + " listing (no ending line).");
    return ReadStatus::Complete();
  }
  ScratchEntry& scratch = *state.Scratch;
  do {
    if (PassesMasks(state, scratch.Name)) sink.Add(scratch, side);
    state.BytesRead += static_cast<double>(scratch.Size);
  } while (ReadListEntry(state, list, side) && !state.AbortRequested);
  if (!list.Failure().empty()) return ReadStatus::Failed(list.Failure());
  return state.AbortRequested ? ReadStatus::Aborted() : ReadStatus::Complete();
}

}  // namespace vantorel
