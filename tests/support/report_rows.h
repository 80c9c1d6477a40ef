// The rows of a text Diff report as the end-to-end tests read them: the lines between the
// report's two rules, and the status and name columns of each.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantorel::test {

// The non-empty lines between the two rules of report (its text), without line ends.
std::vector<std::string> ReportRowLines(const std::string& report);
// The same, read from a report file.
std::vector<std::string> ReportRowLinesOf(const std::filesystem::path& report);
// Each row of a report file as "status|name", the status without its trailing blanks.
std::vector<std::string> ReportStatusAndNames(const std::filesystem::path& report);
// The file names of a report file's rows, in order.
std::vector<std::string> ReportRowNames(const std::filesystem::path& report);

}  // namespace vantorel::test
