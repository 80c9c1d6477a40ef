// Printing the Diff report: a ReportOutput that draws the report's pieces through the
// printer text channel in the printer font, each styled piece in the style of its status
// from the style set in force, and the "Print Diff report" command.
#pragma once

#include <memory>
#include <string>

#include "model/app_state.h"
#include "reports/report_output.h"
#include "ui/print_channel.h"

class QPrinter;

namespace vantorel {

class PrinterReportOutput : public ReportOutput {
 public:
  // Prints on printer (the program's current printer when null).
  explicit PrinterReportOutput(AppState& state, QPrinter* printer = nullptr);
  ~PrinterReportOutput() override;

  bool Open() override;
  bool Write(std::string_view piece, int styleStatus = kPlainPiece) override;
  bool EndLine() override;
  bool Close() override;
  std::string LastError() const override { return error_; }
  std::string DeviceName() const override;

  int PagesStarted() const { return channel_ ? channel_->PagesStarted() : 0; }

 private:
  AppState& state_;
  QPrinter* printer_;
  std::unique_ptr<PrintChannel> channel_;
  std::string error_;
};

// Lets WriteDiffReport print: installs the factory of printer outputs. In a run without
// windows (automode with the output "Printer") the factory starts Qt's GUI layer on the
// offscreen platform at the first print, when no Qt application exists yet.
void InstallPrinterOutput();
// The same, named for the console program's start-up.
void EnableHeadlessPrinting();
// What the installed factory makes: a printer output, with Qt's GUI layer started
// offscreen first when no Qt application exists yet.
std::unique_ptr<ReportOutput> NewHeadlessPrinterOutput(AppState& state);

// The file the current printer writes when it is the PDF-file printer (the PdfFile
// setting applied first); "" for a real printer.
std::string PdfFileTarget(AppState& state);

// "&Print Diff report": the Diff report on the current printer. With the PDF-file
// printer an existing file is overwritten only as "Confirm before overwriting" allows.
void PrintDiffReport(AppState& state);

}  // namespace vantorel
