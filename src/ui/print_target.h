// The printer the program prints on: the system's default printer when one is installed
// (CUPS), else a printer that writes a PDF file. The printer set-up dialog of the options
// dialog may choose another printer, orientation or file for the rest of the run.
#pragma once

#include <QString>

class QPrinter;

namespace vantorel {

// The one printer object of the program, made on first use.
QPrinter& CurrentPrinter();

// The current printer's entry as the options dialog and the print progress show it: the
// printer's name, or "PDF file " and the file's path.
QString CurrentPrinterEntry();

// The file that the PDF printer writes (default: Vantorel.pdf in the home folder).
QString PdfPrintFile();
void SetPdfPrintFile(const QString& path);

// Makes the PDF printer current, writing path.
void UsePdfPrinter(const QString& path);

}  // namespace vantorel
