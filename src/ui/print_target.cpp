/*
 * Keeps the one printer of the program and the path of its PDF file in function statics, both made
 * on first use. The path is stored apart from the printer, so it is remembered even while a real
 * printer is current.
 */
#include "ui/print_target.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace vantorel {

namespace {

QString& PdfFile() {
  static QString path = QDir::homePath() + QStringLiteral("/Vantorel.pdf");
  return path;
}

std::unique_ptr<QPrinter>& PrinterHolder() {
  static std::unique_ptr<QPrinter> printer;
  return printer;
}

}  // namespace

QPrinter& CurrentPrinter() {
  std::unique_ptr<QPrinter>& printer = PrinterHolder();
  if (!printer) {
    const QPrinterInfo installed = QPrinterInfo::defaultPrinter();
    if (!installed.isNull()) {
      printer = std::make_unique<QPrinter>(installed, QPrinter::HighResolution);
    } else {
      printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(PdfFile());
    }
  }
  return *printer;
}

QString CurrentPrinterEntry() {
  QPrinter& printer = CurrentPrinter();
  if (printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty())
    return QStringLiteral("PDF file ") + printer.outputFileName();
  return printer.printerName();
}

QString PdfPrintFile() { return PdfFile(); }

void SetPdfPrintFile(const QString& path) {
  // Stored before CurrentPrinter is called: if that call makes the PDF printer, it already takes
  // the new path. A real printer is left alone below, because an output file name would send its
  // job to a file.
  PdfFile() = path;
  QPrinter& printer = CurrentPrinter();
  if (printer.outputFormat() == QPrinter::PdfFormat) printer.setOutputFileName(path);
}

void UsePdfPrinter(const QString& path) {
  PdfFile() = path;
  QPrinter& printer = CurrentPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
}

}  // namespace vantorel
