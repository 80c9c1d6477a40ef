// The machine-readable forms of the Diff report: CSV (RFC 4180), JSON (one document with
// the rows and a summary) and JSON Lines (one row a line, then the summary), described in
// docs/report-formats.md. They carry the rows the text report shows, filtered the same
// way, with every name whole in UTF-8 and times in ISO 8601 UTC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/app_state.h"
#include "reports/report_output.h"

namespace vantorel {

// Writes the rows (and, for JSON and JSON Lines, the summary) of the current comparison
// to out in format. filtered applies the filter as the text report does. Shows the
// percentage in the report progress dialog and stops at an abort. True when written to
// its end without an output failure; failed is set on an output failure.
bool WriteStructuredReport(AppState& state, ReportOutput& out, ReportFormat format, bool filtered,
                           uint32_t& lastProgressTick, bool& failed);

// "2024-06-03T09:12:40Z" for seconds since the epoch.
std::string IsoUtcText(int64_t seconds);
// text as a JSON string with its quotes; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);
// text as a quoted CSV field; bytes that are not UTF-8 become U+FFFD.
std::string CsvField(std::string_view text);

}  // namespace vantorel
