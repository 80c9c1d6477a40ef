/*
 * Cuts the rows out of a text report and splits them at fixed columns. The other functions all go
 * through ReportRowLines, which counts the rule lines to know where the rows begin and end.
 */
#include "support/report_rows.h"

#include <sstream>

#include "support/file_contents.h"

namespace vantorel::test {

namespace {
// Where the file name starts in a row: after the three status columns.
constexpr size_t kNameColumn = 29;
}  // namespace

std::vector<std::string> ReportRowLines(const std::string& report) {
  std::vector<std::string> rows;
  std::istringstream in(report);
  std::string line;
  int rules = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("-----------  ", 0) == 0) {
      if (++rules == 2) break;
      continue;
    }
    // Text before the first rule is skipped; without a second rule the rows run to the end.
    if (rules == 1 && !line.empty()) rows.push_back(line);
  }
  return rows;
}

std::vector<std::string> ReportRowLinesOf(const std::filesystem::path& report) {
  return ReportRowLines(ReadAll(report));
}

std::vector<std::string> ReportStatusAndNames(const std::filesystem::path& report) {
  std::vector<std::string> rows;
  for (const std::string& line : ReportRowLinesOf(report)) {
    // A line this short holds no name, and substr beyond its end would throw.
    if (line.size() <= kNameColumn) continue;
    std::string status = line.substr(0, 11);
    // An all-blank status becomes empty, since npos + 1 is 0.
    status.erase(status.find_last_not_of(' ') + 1);
    rows.push_back(status + "|" + line.substr(kNameColumn));
  }
  return rows;
}

std::vector<std::string> ReportRowNames(const std::filesystem::path& report) {
  std::vector<std::string> names;
  for (const std::string& line : ReportRowLinesOf(report))
    if (line.size() > kNameColumn) names.push_back(line.substr(kNameColumn));
  return names;
}

}  // namespace vantorel::test
