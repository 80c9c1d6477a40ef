/*
 * Prints the Diff report through a text channel on a QPrinter and settles which printer or PDF
 * file receives it. An output must be opened before Write and EndLine do anything, and Close ends
 * the job. A failed Open or Close leaves its text in error_, and from then on writes return false.
 * The PDF path from the options is applied to the shared printer before that printer is opened or
 * asked for its target.
 */
#include "ui/print_report.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QtGlobal>
#include <cstdio>

#include "reports/colour_sets.h"
#include "reports/diff_report.h"
#include "sources/list_file.h"
#include "ui/print_target.h"

namespace vantorel {

PrinterReportOutput::PrinterReportOutput(AppState& state, QPrinter* printer)
    : state_(state), printer_(printer ? printer : &CurrentPrinter()) {}

// Ends the job of an output that was dropped without Close. After Close the channel is gone, so it
// is not closed twice.
PrinterReportOutput::~PrinterReportOutput() {
  if (channel_) channel_->Close();
}

std::string PrinterReportOutput::DeviceName() const {
  // The shared printer is recognised by its address and gets the entry with the "PDF file "
  // prefix; another printer gives its bare name, or its output file when it has no name.
  if (printer_ == &CurrentPrinter()) return CurrentPrinterEntry().toStdString();
  return printer_->printerName().isEmpty() ? printer_->outputFileName().toStdString()
                                           : printer_->printerName().toStdString();
}

bool PrinterReportOutput::Open() {
  const Settings& o = state_.Options;
  if (!o.PdfFile.empty()) SetPdfPrintFile(QString::fromStdString(o.PdfFile));
  // Orientation 1 prints landscape, any other value portrait. It is set before the channel opens,
  // so the first page already has it.
  printer_->setPageOrientation(o.PrinterOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer_->setDocName(QStringLiteral("Vantorel Diff report"));
  channel_ = std::make_unique<PrintChannel>(printer_);
  if (!printer_->isValid() || !channel_->Open()) {
    // With the channel dropped, Write and EndLine refuse and Close returns false because error_ is
    // set.
    channel_.reset();
    error_ = "The printer cannot be used.";
    return false;
  }
  channel_->SetFont(QString::fromStdString(o.PrinterFontName), o.PrinterFontSize);
  return true;
}

bool PrinterReportOutput::Write(std::string_view piece, int styleStatus) {
  if (!channel_ || !error_.empty()) return false;
  const QString text = QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()));
  // A negative status means a plain piece and takes style 0 without a look at the style set.
  const uint8_t style =
      styleStatus >= 0 ? StatusStyle(state_.Options, state_.Options.PrinterStyleSet, styleStatus) : 0;
  if (style) channel_->SetStyle(style);
  channel_->Write(text);
  // Back to plain, so that the style does not run on into the next piece.
  if (style) channel_->SetStyle(0);
  return true;
}

bool PrinterReportOutput::EndLine() {
  if (!channel_ || !error_.empty()) return false;
  channel_->Write(QStringLiteral("\r\n"));
  return true;
}

bool PrinterReportOutput::Close() {
  // A second Close after a good one returns true; a Close after a failed Open returns false.
  if (!channel_) return error_.empty();
  const bool ended = channel_->Close();
  channel_.reset();
  if (!ended && error_.empty()) error_ = "The print job could not be completed.";
  return error_.empty();
}

namespace {

// Qt's notice that a run without a desktop session has no runtime folder means nothing to
// an unattended print and would land in every cron mail; other messages pass on.
void QuietHeadlessMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Printing needs Qt's GUI layer. A run without windows gets it on the offscreen platform
// (a platform named in QT_QPA_PLATFORM is respected), made at its first print.
void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  // Must be set before the application is constructed, since the constructor picks the platform
  // plugin.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietHeadlessMessages);
  // QGuiApplication keeps references to argc and argv for its whole life, hence the statics.
  static int argc = 1;
  static char name[] = "vantorel";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
}

}  // namespace

std::unique_ptr<ReportOutput> NewHeadlessPrinterOutput(AppState& state) {
  EnsureGuiApplication();
  return std::make_unique<PrinterReportOutput>(state);
}

void InstallPrinterOutput() { SetPrinterOutputFactory(NewHeadlessPrinterOutput); }

void EnableHeadlessPrinting() { InstallPrinterOutput(); }

std::string PdfFileTarget(AppState& state) {
  if (!state.Options.PdfFile.empty()) SetPdfPrintFile(QString::fromStdString(state.Options.PdfFile));
  const QPrinter& printer = CurrentPrinter();
  if (printer.outputFormat() != QPrinter::PdfFormat) return "";
  return printer.outputFileName().toStdString();
}

void PrintDiffReport(AppState& state) {
  // The PDF-file printer writes a file: an existing one is asked about as a saved
  // report is.
  const std::string pdf = PdfFileTarget(state);
  // For a real printer the path is "" and nothing is asked. The question comes before the output
  // exists, so a refusal leaves the old file untouched.
  if (!pdf.empty() && !AskOverwrite(state, pdf)) {
    state.Ui.MessageBox(BoxType::Warning, kReportNotSaved, Buttons::Ok);
    return;
  }
  PrinterReportOutput output(state);
  WriteDiffReport(state, "Printer", true, &output);
}

}  // namespace vantorel
