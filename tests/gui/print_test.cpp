// The printed Diff report, printed to a PDF file and read back with poppler's tools: the
// text and its columns (pdftotext -layout) and the fonts the styles used (pdffonts).
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/filter.h"
#include "model/text_forms.h"
#include "reports/diff_report.h"
#include "support/rows.h"
#include "support/test_env.h"
#include "ui/print_report.h"
#include "ui/print_target.h"

using namespace vantorel;

namespace {

// Returns an empty string when the program cannot be started or takes longer than 30 seconds, so a
// missing tool shows up as failed checks and not as a test that hangs.
QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The font names pdffonts lists (first column, subset prefix removed).
QStringList FontsOf(const QString& pdf) {
  QStringList names;
  const QStringList lines = Run("pdffonts", {pdf}).split('\n');
  // The first two lines of the output are the column titles and a rule.
  for (int i = 2; i < lines.size(); ++i) {
    QString name = lines[i].section(' ', 0, 0, QString::SectionSkipEmpty);
    if (name.isEmpty()) continue;
    // An embedded subset has six letters and a plus sign before its name:
    // ABCDEF+DejaVuSansMono-Bold becomes DejaVuSansMono-Bold.
    if (name.size() > 7 && name[6] == '+') name = name.mid(7);
    names << name;
  }
  return names;
}

// This looks for a part of the name, so "Bold" also finds a bold oblique face, which makes the
// checks for its absence strict.
bool AnyContains(const QStringList& names, const QString& part) {
  for (const QString& n : names)
    if (n.contains(part)) return true;
  return false;
}

// The lines of the printout rebuilt from the words' positions: in a fixed-pitch font a
// word's left edge gives its column. Empty lines are not seen; trailing blanks dropped.
struct Printout {
  QStringList Lines;
  // Holds the orientation of the last page read.
  bool Landscape = false;
  int Pages = 0;
};

// Works in three steps: collect the words with their positions, sort them into reading order, then
// set each one at the column its left edge gives. Text extracted with -layout has its blanks
// estimated by the tool, while these columns can be compared with the saved report character by
// character.
Printout ReadPrintout(const QString& pdf) {
  struct Word {
    int Page;
    double X, Y, XMax;
    QString Text;
  };
  Printout out;
  std::vector<Word> words;
  const QString html = Run("pdftotext", {"-bbox", pdf, "-"});
  const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
  const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
  for (const QString& raw : html.split('\n')) {
    // A page element comes before its words, so the count so far is the page number of the words
    // that follow.
    if (auto m = page.match(raw); m.hasMatch()) {
      ++out.Pages;
      out.Landscape = m.captured(1).toDouble() > m.captured(2).toDouble();
      continue;
    }
    if (auto m = word.match(raw); m.hasMatch()) {
      QString text = m.captured(4);
      text.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
      words.push_back(
          {out.Pages, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), text});
    }
  }
  // The code below takes its measures from the first word, so a printout without words ends here.
  if (words.empty()) return out;
  // Reading order: page, then line (words of one line share their top within a point),
  // then left to right.
  std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
    if (a.Page != b.Page) return a.Page < b.Page;
    if (std::abs(a.Y - b.Y) > 1.0) return a.Y < b.Y;
    return a.X < b.X;
  });
  // The leftmost word of the whole document marks column 0, which holds as long as at least one
  // line starts at the margin.
  double left = words[0].X;
  for (const Word& w : words) left = std::min(left, w.X);
  // The width of one character, taken from the first word. If its 9 characters are 48.6 points
  // wide, a step is 5.4, and a word 156.6 points from the left edge falls in column 29.
  const double step = (words[0].XMax - words[0].X) / words[0].Text.size();
  QString line;
  int linePage = words[0].Page;
  double lineY = words[0].Y;
  for (const Word& w : words) {
    // A new page, or a top edge more than one point away, finishes the current line.
    if (w.Page != linePage || std::abs(w.Y - lineY) > 1.0) {
      out.Lines << line;
      line.clear();
      linePage = w.Page;
      lineY = w.Y;
    }
    const int column = static_cast<int>(std::lround((w.X - left) / step));
    // Blanks are only ever added; a word whose column is already filled is appended directly.
    if (line.size() < column) line += QString(column - line.size(), ' ');
    line += w.Text;
  }
  // The last line has no following word to finish it, so it is added here.
  out.Lines << line;
  return out;
}

// The non-empty lines of a saved report, without line ends and trailing blanks.
QStringList SavedLines(const std::string& file) {
  QStringList lines;
  // The saved report ends its lines with CR LF. Splitting at both keeps a stray CR from spoiling
  // the comparison with the printed lines.
  for (QString line : QString::fromStdString(file).split("\r\n")) {
    while (line.endsWith(' ')) line.chop(1);
    if (!line.isEmpty()) lines << line;
  }
  return lines;
}

std::string ReadFile(const std::string& path) {
  // Binary mode leaves the line ends as they were written, which SavedLines depends on.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The rows of a small comparison.
void FillRows(AppState& s) {
  const int64_t older = test::LocalSeconds(2020, 5, 1, 10, 0, 0),
                newer = test::LocalSeconds(2021, 6, 2, 11, 30, 0);
  // The eight entries make five rows: one identical, one on the New side only, one on the Old side
  // only, "changed" with another checksum and a newer, bigger file (500 against 400), and "shrunk"
  // with the same checksum but newer and smaller (100 against 900).
  test::AddRow(s, Side::New, "same.txt", 7, older, 10);
  test::AddRow(s, Side::New, "added.bin", 1, older, 10);
  test::AddRow(s, Side::New, "docs/changed.txt", 1, newer, 500);
  test::AddRow(s, Side::New, "docs/shrunk.txt", 5, newer, 100);
  test::AddRow(s, Side::Old, "same.txt", 7, older, 10);
  test::AddRow(s, Side::Old, "removed.dat", 1, older, 10);
  test::AddRow(s, Side::Old, "docs/changed.txt", 2, older, 400);
  test::AddRow(s, Side::Old, "docs/shrunk.txt", 5, older, 900);
  ApplyFilter(s);
}

// One environment together with the PDF it prints to. A test constructs it, sets rows and options,
// calls Print() and then reads pdf or text.
class Printed {
 public:
  explicit Printed(const QString& dir, const char* name) : pdf(dir + "/" + name + ".pdf") {
    // The printer target lives outside the environment, so the latest call decides where the next
    // printing goes.
    UsePdfPrinter(pdf);
    AppState& s = *env.State;
    // The font has to be fixed-pitch, because ReadPrintout works out columns from one character
    // width; the font checks also look for its name.
    s.Options.PrinterFontName = "DejaVu Sans Mono";
    s.Options.PrinterFontSize = 9;
    s.NewSet.Kind = KindDirectory;
    s.NewSet.Source = "/data/new/";
    s.OldSet.Kind = KindDirectory;
    s.OldSet.Source = "/data/old/";
  }
  void Print() {
    PrintDiffReport(*env.State);
    // When the variable is set, it names a directory that receives a copy of the PDF to look at.
    // QFile::copy does not replace a file that is already there.
    if (qEnvironmentVariableIsSet("VANTOREL_KEEP_PDF"))
      QFile::copy(pdf, qEnvironmentVariable("VANTOREL_KEEP_PDF") + "/" + QFileInfo(pdf).fileName());
    text = Run("pdftotext", {"-layout", pdf, "-"});
  }
  // The same report written to a file, for comparing lines.
  std::string FileReport(const QString& dir) {
    const std::string path = (dir + "/report.dif").toStdString();
    // Without this, a second call in the same directory would raise the overwrite question.
    env.State->Options.ConfirmOverwrite = false;
    WriteDiffReport(*env.State, path, false);
    return ReadFile(path);
  }
  test::TestEnv env;
  QString pdf;
  QString text;
};

// The line of text holding needle.
QString LineWith(const QString& text, const QString& needle) {
  // The first match counts, which for a wrapped name is the line it begins on.
  for (const QString& line : text.split('\n'))
    if (line.contains(needle)) return line;
  return {};
}

}  // namespace

class PrintTest : public QObject {
  Q_OBJECT
 private slots:
  void StandardSetPrintsTheReportWithBoldPieces();
  void TwoColumnLayoutLinesUpLikeTheFile();
  void NoneSetPrintsPlainAndCustomItalic();
  void LongLinesWrapAndPagesFollow();
  void AnUnwritablePrinterFailsToOpen();
  void TheInstalledPrinterOutputServesTheReportWriter();
};

void PrintTest::StandardSetPrintsTheReportWithBoldPieces() {
  QTemporaryDir dir;
  Printed p(dir.path(), "standard");
  AppState& s = *p.env.State;
  FillRows(s);
  s.Options.PrinterStyleSet = 1;
  p.Print();
  // Printing counts as saving the result, so this flag turns true on success.
  QVERIFY(s.ResultSaved);
  QVERIFY(p.env.Ui.Boxes.empty());
  const Printout printout = ReadPrintout(p.pdf);
  QVERIFY(!printout.Landscape);
  QCOMPARE(printout.Lines.value(0), QString("[Vantorel DIFF file]"));
  QVERIFY(printout.Lines.contains("New DIRECTORY    : /data/new/"));
  QVERIFY(printout.Lines.contains("Files listed     : 5 of 5"));
  // The default layout: status, Newer/Older, Bigger/Smaller, then the name.
  QVERIFY(printout.Lines.contains("CRC differs  Newer  Bigger   docs/changed.txt"));
  // Names start in column 29 whatever the status: "Deleted" has 7 characters and 22 blanks follow,
  // just as the three status columns of the changed file take up 29.
  QVERIFY(printout.Lines.contains("Deleted" + QString(22, ' ') + "removed.dat"));
  // Line for line what the saved report holds.
  QCOMPARE(printout.Lines, SavedLines(p.FileReport(dir.path())));
  const QStringList fonts = FontsOf(p.pdf);
  QVERIFY2(AnyContains(fonts, "DejaVuSansMono-Bold"), qPrintable(fonts.join(',')));
  // The Standard styles include bold but no italic, whose face would be listed as Oblique.
  QVERIFY2(!AnyContains(fonts, "Oblique"), qPrintable(fonts.join(',')));
}

void PrintTest::TwoColumnLayoutLinesUpLikeTheFile() {
  QTemporaryDir dir;
  Printed p(dir.path(), "columns");
  AppState& s = *p.env.State;
  FillRows(s);
  s.Options.PrinterStyleSet = 1;
  s.Options.DiffDblColumn = s.Options.DiffSize = s.Options.DiffDate = s.Options.DiffCRC = true;
  s.Options.PrinterOrientation = 1;  // landscape, so that the wide lines fit
  // The smaller font serves the same end: a wrapped line would be read back as two and no longer
  // match the saved report.
  s.Options.PrinterFontSize = 7;
  p.Print();
  const Printout printout = ReadPrintout(p.pdf);
  QVERIFY(printout.Landscape);
  QCOMPARE(printout.Lines, SavedLines(p.FileReport(dir.path())));
  QVERIFY(AnyContains(FontsOf(p.pdf), "DejaVuSansMono-Bold"));
}

void PrintTest::NoneSetPrintsPlainAndCustomItalic() {
  QTemporaryDir dir;
  {
    Printed p(dir.path(), "none");
    AppState& s = *p.env.State;
    FillRows(s);
    s.Options.PrinterStyleSet = 0;
    // All styles are made bold and italic, so the plain fonts below prove that the set in force
    // decides and that these values are ignored.
    s.Options.CustomStyles.fill(StyleBold | StyleItalic);  // not in force
    p.Print();
    const QStringList fonts = FontsOf(p.pdf);
    QVERIFY2(AnyContains(fonts, "DejaVuSansMono"), qPrintable(fonts.join(',')));
    QVERIFY2(!AnyContains(fonts, "Bold") && !AnyContains(fonts, "Oblique"), qPrintable(fonts.join(',')));
  }
  {
    Printed p(dir.path(), "custom");
    AppState& s = *p.env.State;
    FillRows(s);
    s.Options.PrinterStyleSet = 2;
    s.Options.CustomStyles.fill(0);
    // One row of the sample, removed.dat, is Deleted, so a single italic style is enough to bring
    // the oblique face into the file.
    s.Options.CustomStyles[3] = StyleItalic;  // Deleted only
    p.Print();
    const QStringList fonts = FontsOf(p.pdf);
    QVERIFY2(AnyContains(fonts, "DejaVuSansMono-Oblique"), qPrintable(fonts.join(',')));
    QVERIFY2(!AnyContains(fonts, "Bold"), qPrintable(fonts.join(',')));
  }
}

void PrintTest::LongLinesWrapAndPagesFollow() {
  QTemporaryDir dir;
  Printed p(dir.path(), "long");
  AppState& s = *p.env.State;
  // The name is 309 characters long, far more than a printed line holds.
  const std::string longName = "deep/" + std::string(300, 'n') + ".txt";
  test::AddRow(s, Side::New, longName, 1, 0, 1);
  // The names run from file1000 to file1149; finding the last one shows that printing went on to
  // the end.
  for (int i = 0; i < 150; ++i) test::AddRow(s, Side::New, "file" + std::to_string(1000 + i), 1, 0, 1);
  ApplyFilter(s);
  p.Print();
  QVERIFY(s.ResultSaved);
  // The long name goes on over the following lines; no character is lost.
  QString joined = p.text;
  // Taking out all white space joins the wrapped pieces again, so the full name is found only if
  // no character was dropped at a break.
  joined.remove(QRegularExpression("\\s"));
  QVERIFY(joined.contains(QString::fromStdString(longName)));
  QVERIFY(!LineWith(p.text, "nnnn").contains(".txt"));  // its first line ends before the end of the name
  QVERIFY(ReadPrintout(p.pdf).Pages >= 2);
  QVERIFY(p.text.contains("file1149"));
}

void PrintTest::AnUnwritablePrinterFailsToOpen() {
  QTemporaryDir dir;
  Printed p(dir.path(), "x");
  // This replaces the usable target set by the constructor with one in a directory that does not
  // exist.
  UsePdfPrinter("/nonexistent-dir/for/sure/out.pdf");
  AppState& s = *p.env.State;
  FillRows(s);
  // Set to false beforehand, so the last check shows that a failed printing does not mark the
  // result as saved.
  s.ResultSaved = false;
  PrintDiffReport(s);
  QCOMPARE(p.env.Ui.Boxes.size(), size_t(1));
  QCOMPARE(p.env.Ui.Boxes[0].Text, std::string("Error writing to :\rPrinter"));
  QVERIFY(!s.ResultSaved);
}

void PrintTest::TheInstalledPrinterOutputServesTheReportWriter() {
  QTemporaryDir dir;
  Printed p(dir.path(), "automode");
  AppState& s = *p.env.State;
  FillRows(s);
  s.Options.AutoMode = true;
  // With no factory the writer has nowhere to send the report: the call returns false and leaves
  // one message box.
  SetPrinterOutputFactory(nullptr);
  QVERIFY(!WriteDiffReport(s, "Printer", true));  // no printer output installed
  QCOMPARE(p.env.Ui.Boxes.size(), size_t(1));
  // This installs an output again, so the same call now succeeds. It prints to the PDF chosen in
  // the constructor, which is why the file can be read without Print().
  EnableHeadlessPrinting();
  QVERIFY(WriteDiffReport(s, "Printer", true));
  const Printout printout = ReadPrintout(p.pdf);
  QCOMPARE(printout.Lines.value(0), QString("[Vantorel DIFF file]"));
  QVERIFY(printout.Lines.contains("Inserted" + QString(21, ' ') + "added.bin"));
}

QTEST_MAIN(PrintTest)
#include "print_test.moc"
