// The list file: a text snapshot of one side of a comparison (a header saying where the
// entries came from and with which options, then one fixed-column line per file), its
// writer SaveSetAs (which also writes batch files) and its reader ReadListFile; and the
// overwrite question asked before any output file is written.
//
// Entry lines: the size right-aligned in 10 columns (wider when the number needs more),
// a blank, the date YY.MM.DD, a blank, the time HH:MM:SS, a blank, the CRC-16 in 4 and
// the CRC-32 in 8 hexadecimal digits with a blank after each, then the name. The reader
// finds the end of the size field as the end of the number that starts in the first 10
// columns (so a wide size moves every later field right by its extra digits) and reads
// the other fields at their fixed distances from it. Lines end with CR LF; the reader
// also accepts LF.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/app_state.h"
#include "model/read_status.h"
#include "model/row_sink.h"
#include "model/saved_rows.h"
#include "platform/file_system.h"

namespace vantorel {

// Modes of SaveSetAs.
inline constexpr int kSaveNewList = 0;
inline constexpr int kSaveOldList = 1;
inline constexpr int kSaveNewBatch = 2;
inline constexpr int kSaveOldBatch = 3;

inline constexpr const char* kListHeaderLine = "[Plexo LIST]";
// True for the first line of a list file: the header, with or without a byte-order mark.
bool IsListHeader(std::string_view firstLine);
inline constexpr const char* kListDashLine = "---------- -------- -------- ---- -------- ------------";

// True when name may be written: without a question in automode, when overwriting needs
// no confirmation, or when no file of that name exists; otherwise the user's answer.
bool AskOverwrite(AppState& state, const std::string& name);

// The name that stands for standard output, and the device that is written for it.
inline constexpr const char* kStandardOutputName = "-";
inline constexpr const char* kStandardOutputDevice = "/dev/stdout";
// The set name that stands for standard input, which is always read as a list, once, from
// start to end; and what messages call it.
inline constexpr const char* kStandardInputName = "-";
inline constexpr const char* kStandardInputCaption = "standard input";

// Creates a file the program saves (list, batch file, Diff report) so that a failed save
// leaves an existing file as it was: the content goes to a temporary file beside it,
// flushed to disk and renamed over it on Close; Discard, or a failing Close, removes the
// temporary file. Standard output ("-"), a device or a FIFO, anything under /dev/ or
// /proc/, and an existing file whose directory does not admit the temporary file are
// written in place. Null, with the system's text in error, when the file cannot be
// created.
std::unique_ptr<OutputFile> CreateSavedFile(FileSystem& fs, const std::string& name, std::string& error);

// Saves a side as a list (modes 0 New, 1 Old) or as a batch file (2 New, 3 Old). Reports
// success, a declined overwrite and every write failure in a message box; sets
// ResultSaved only when the whole file was written. True when it was, so that an
// unattended run can end with a failure code when it was not.
bool SaveSetAs(AppState& state, const std::string& name, int mode);

// One entry line, without its line end.
std::string ListEntryLine(int64_t size, int32_t dateTime, uint16_t crc16, uint32_t crc32,
                          std::string_view name);
// The same appended to line (a list writes one for every file: no string of its own).
void AppendListEntryLine(std::string& line, int64_t size, int32_t dateTime, uint16_t crc16, uint32_t crc32,
                         std::string_view name);

// The fields of an entry line; Name is the raw text after the fixed fields.
struct ListLineFields {
  int64_t Size = 0;
  int32_t DateTime = 0;
  uint16_t Crc16 = 0;
  uint32_t Crc32 = 0;
  std::string_view Name;
};

// Parses an entry line; false when a number field is not a number (the line is skipped).
// Two-digit years 80 to 99 are 19xx, 00 to 79 are 20xx.
bool ParseListEntryLine(std::string_view line, ListLineFields& fields);

// An open list file read line by line (LF or CR LF), counting the bytes consumed for the
// progress bar. After a read failure no further line comes back and Failure holds the
// message "Error reading " with the path and the system's text.
class ListReader {
 public:
  ListReader(std::string path, std::unique_ptr<InputFile> file);
  ~ListReader();
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  // The next line without its line end; false at the end of the file or after a read
  // failure. A line longer than
  // any list line can sensibly be comes back empty (and is then skipped as malformed).
  bool ReadLine(std::string& line);
  // The same, reading no further than byte limit of the file: false when the line does
  // not end before it.
  bool ReadLineWithin(std::string& line, int64_t limit);
  void Close();

  int64_t Length() const { return length_; }
  int64_t Consumed() const { return consumed_; }
  // Set when the last ReadListEntry stopped at the closing dashed line.
  bool ClosingLineSeen = false;
  // Empty until a read fails.
  const std::string& Failure() const { return failure_; }

 private:
  bool Fill();

  std::string path_;
  std::string failure_;
  std::unique_ptr<InputFile> file_;
  std::unique_ptr<char[]> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  int64_t length_ = 0;
  int64_t consumed_ = 0;
};

// Reads up to the next accepted entry line into the scratch entry: true when it holds
// the next file, false at the closing dashed line, the end of the file or a read failure.
bool ReadListEntry(AppState& state, ListReader& list, Side side);

// Reads the list that is the side's Source and hands every entry the masks admit to
// sink, in the order of the list. A list that cannot be opened, has no header, no table
// or no closing line, or cannot be read comes back as a failure with its message. The
// Source "-" is standard input, read in one pass.
ReadStatus ReadListFile(AppState& state, Side side, RowSink& sink);

}  // namespace vantorel
