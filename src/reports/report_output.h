// Where the text of a Diff report goes. The report writer (diff_report.h) produces the
// report as pieces of text on lines and hands each piece to a ReportOutput, so one writer
// serves both the saved file and the printout:
//
//   - a piece is appended to the current line; EndLine ends the line;
//   - each piece names the status whose print style it takes (styleStatus, the DiffStatus
//     index 0 Identical ... 7 Smaller) or kPlainPiece. The writer already picks the style
//     per column, the Old side's size and date columns taking the opposite status
//     (Smaller for a Bigger row, Older for a Newer row), so an output only looks the index
//     up in its style set, applies it for this one piece and returns to plain. An output
//     that carries no styles (a file) ignores it;
//   - the first failure sticks: Write, EndLine and Close return false from then on and
//     LastError tells the system's reason.
//
// FileReportOutput writes the lines with CR LF line ends through the program's file
// system, into a temporary file beside the target that Close renames over it
// (CreateSavedFile, list_file.h): after a write failure the old file stays as it was and
// the temporary file is removed. Standard output and devices are written in place.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vantorel {

inline constexpr int kPlainPiece = -1;
// How a line of a saved report ends.
inline constexpr std::string_view kReportLineEnd = "\r\n";

class ReportOutput {
 public:
  virtual ~ReportOutput() = default;

  // Starts the output: creates the file, or starts the print job. False when it cannot.
  virtual bool Open() = 0;
  // Appends piece to the current line in the print style of styleStatus.
  virtual bool Write(std::string_view piece, int styleStatus = kPlainPiece) = 0;
  // Ends the current line.
  virtual bool EndLine() = 0;
  // Ends the output: closes the file, or ends the print job (whatever was written is
  // printed). False when that fails or an earlier write failed.
  virtual bool Close() = 0;
  // Ends an output that did not come to its end (the writer was left by an exception):
  // a file keeps what it held before; a print job prints what it has.
  virtual void Abandon() { Close(); }
  // The system's text for the first failure ("" when there was none).
  virtual std::string LastError() const = 0;
  // The device the report goes to, as the progress dialog names it: the printer's name,
  // or the file's path.
  virtual std::string DeviceName() const = 0;
  // False for an output that ignores the styles: its lines may be made as plain text
  // elsewhere (on worker threads) and written as one piece.
  virtual bool CarriesStyles() const { return true; }
};

class FileReportOutput : public ReportOutput {
 public:
  FileReportOutput(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

  bool Open() override;
  bool Write(std::string_view piece, int styleStatus = kPlainPiece) override;
  bool EndLine() override;
  bool Close() override;
  void Abandon() override;
  std::string LastError() const override { return error_; }
  std::string DeviceName() const override { return path_; }
  bool CarriesStyles() const override { return false; }

 private:
  bool Fail();

  FileSystem& fs_;
  std::string path_;
  std::unique_ptr<OutputFile> file_;
  std::string error_;
};

// Collects lines of a report, without styles, in a string the caller owns: a part of a
// saved report made on a worker thread and written out in order afterwards.
class StringReportOutput : public ReportOutput {
 public:
  explicit StringReportOutput(std::string& text) : text_(text) {}

  bool Open() override { return true; }
  bool Write(std::string_view piece, int /*styleStatus*/ = kPlainPiece) override {
    text_ += piece;
    return true;
  }
  bool EndLine() override { return Write(kReportLineEnd); }
  bool Close() override { return true; }
  std::string LastError() const override { return std::string(); }
  std::string DeviceName() const override { return std::string(); }
  bool CarriesStyles() const override { return false; }

 private:
  std::string& text_;
};

}  // namespace vantorel
