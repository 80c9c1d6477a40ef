// Printing in a run without windows, as automode with the output "Printer" does: no Qt
// application exists before the print; the report goes to the PDF printer's file in the
// home folder (no printer is installed on the test machine).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/filter.h"
#include "reports/diff_report.h"
#include "support/rows.h"
#include "support/test_env.h"
#include "ui/print_report.h"

// Fontconfig keeps a few blocks of its own for the life of the process; they are not ours
// to free. (Read by the leak checker of sanitizer builds only.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

}  // namespace

int main() {
  using namespace vantorel;
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / ("vantorel-headless-print-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  test::TestEnv env;
  AppState& state = *env.State;
  state.Options.AutoMode = true;
  state.Options.PrinterFontName = "DejaVu Sans Mono";
  test::AddRow(state, Side::New, "kept.txt", 1);
  test::AddRow(state, Side::New, "added.txt", 1);
  test::AddRow(state, Side::Old, "kept.txt", 1);
  ApplyFilter(state);

  EnableHeadlessPrinting();
  const bool printed = WriteDiffReport(state, "Printer", true);
  const fs::path pdf = home / "Vantorel.pdf";
  const std::string text = fs::exists(pdf) ? Output("pdftotext -layout '" + pdf.string() + "' -") : "";
  const bool ok = printed && env.Ui.Boxes.empty() && text.find("[Vantorel DIFF file]") != std::string::npos &&
                  text.find("added.txt") != std::string::npos;
  fs::remove_all(home);
  std::printf("%s\n", ok ? "1 passed, 0 failed" : "0 passed, 1 failed");
  if (!ok)
    std::fprintf(stderr, "printed=%d boxes=%zu text=[%s]\n", printed, env.Ui.Boxes.size(), text.c_str());
  return ok ? 0 : 1;
}
