// The Diff report: a header that says what was compared and with which options, one line
// per compared file in the columns the Layout options choose, and an optional summary of
// the counts per status. WriteDiffReport writes it to a file or to the printer; the two
// differ only in where the lines go (a ReportOutput, report_output.h), in which filter
// option applies (FilterSave / FilterPrint), in the progress dialog's texts and in the
// print styles that a printer output applies.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/app_state.h"
#include "reports/report_output.h"

namespace vantorel {

// Makes the printer's output for one report (null when no printer can be used). The
// desktop interface installs one at start-up; without it a printed report fails to open
// ("Error writing to :" and "Printer").
using PrinterOutputFactory = std::function<std::unique_ptr<ReportOutput>(AppState&)>;
void SetPrinterOutputFactory(PrinterOutputFactory factory);

// Writes the Diff report of the current comparison. For a file, target is its path: the
// overwrite question comes first and the file is created or emptied. For the printer,
// callers pass "Printer" and toPrinter; the report goes to printerOutput when given, else
// to an output from the installed factory. Shows the report progress dialog (modally at
// the end unless in automode) and every failure box. Returns true, and sets ResultSaved,
// only when the whole report was written without abort and without output error.
bool WriteDiffReport(AppState& state, const std::string& target, bool toPrinter,
                     ReportOutput* printerOutput = nullptr);

// The report progress dialog's Abort button: asks nothing, only sets AbortRequested.
inline void ReportAbortClick(AppState& state) { state.AbortRequested = true; }

// Texts of the report, shared with its tests and the printout.
inline constexpr const char* kReportNotSaved = "Differences file was not saved";
inline constexpr const char* kReportCompleted = "Operation complete.";
inline constexpr const char* kReportInterrupted = "Operation interrupted by user.";

// The last line of a report that showed count names with their control characters as
// "?": "1 name with control characters shown with ?", "2 names ...".
std::string AlteredNamesLine(int32_t count);

// "Error writing to :" + "\r" + target: the output cannot be opened.
std::string ReportOpenErrorText(const std::string& target);
// The same followed by "\r" and the system's text: the output failed while writing.
std::string ReportWriteErrorText(const std::string& target, const std::string& systemText);

}  // namespace vantorel
