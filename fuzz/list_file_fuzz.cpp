// Fuzzes the list file reader through a whole comparison run: the input is one option
// byte and then the text of a list file, which is the New set held in the in-memory file
// system.
//
// Option bits: 0 Recurse, 1 NoPath, 2 list mode, 3 the masks are "*.C" with "README*"
// excluded, 4 the Old set is the same list (else a small directory), 5 the Old set is
// saved as a list (else the New set).
//
// Checked besides memory safety: the run either ends with one of the reader's fatal
// messages (exit code 1) or leaves rows with relative names in strict name order that
// pass the masks; the rows of a side saved as a list (SaveSetAs) and read back are the
// rows saved for that side with the same sizes, checksums, CRC-16 (list mode) and dates
// (dates up to 2079, the last year the two-digit year column can tell apart), except names
// holding a line break or a backslash, which no line of a list can hold.
#include <map>
#include <string>

#include "engine/comparison_run.h"
#include "fuzz_env.h"
#include "model/comparison_list.h"
#include "model/masks.h"
#include "model/row_time.h"
#include "model/text_forms.h"
#include "sources/list_file.h"

namespace vantorel::fuzz {
namespace {

constexpr const char* kList = "/sets/new.lst";
constexpr const char* kAgain = "/out/again.lst";

bool KnownFatal(const std::string& text) {
  return text == "Can't find Vantorel header ([Plexo LIST]) in first line" ||
         text == "Can't find Plexo header ([Plexo LIST]) in first line" ||
         text == "Error in NEW listing.\r(no file ?)" || text == "Error in NEW listing (no ending line)." ||
         text == "Error in OLD listing.\r(no file ?)" || text == "Error in OLD listing (no ending line).";
}

struct Options {
  bool Recurse, NoPath, ListMode, Masks, OldIsList;
};

void Configure(FuzzEnv& env, const Options& opt, const std::string& newList) {
  AppState& state = *env.State;
  state.Options.Recurse = opt.Recurse;
  state.Options.NoPath = opt.NoPath;
  state.ListMode = opt.ListMode;
  if (opt.Masks) {
    SetIncludeMask(state, "*.C");
    SetExcludeMasks(state, "README*");
  }
  state.NewSet.Kind = KindList;
  state.NewSet.Source = newList;
  if (opt.OldIsList) {
    state.OldSet.Kind = KindList;
    state.OldSet.Source = newList;
  } else {
    env.Fs.AddFile("/sets/old/MAIN.C", "int main;", 1600000000);
    env.Fs.AddFile("/sets/old/src/README", "read me", 1600000000);
    state.OldSet.Kind = KindDirectory;
    state.OldSet.Source = "/sets/old/";
  }
}

void CheckRows(AppState& state) {
  const ComparisonList& rows = *state.Comparison;
  const bool pathsKept = state.Options.Recurse && !state.Options.NoPath;
  std::string_view previous;
  for (int32_t i = 0; i < rows.Count(); ++i) {
    const std::string_view name = rows.ItemAt(i)->Name;
    FUZZ_CHECK(!name.empty(), "empty row name");
    FUZZ_CHECK(name.front() != '/', std::string(name));
    FUZZ_CHECK(name.back() != '/', std::string(name));
    if (!pathsKept) FUZZ_CHECK(name.find('/') == std::string_view::npos, std::string(name));
    FUZZ_CHECK(PassesMasks(state, name), std::string(name));
    if (i > 0) FUZZ_CHECK(CompareNames(previous, name) < 0, std::string(name));
    previous = name;
  }
}

struct RowFacts {
  int64_t Size;
  uint32_t Crc;
  uint16_t Status;
  int32_t DateTime;  // as the list shows it
};

// The names a list line carries back unchanged; the writer leaves the others out (and
// says so): names with a backslash or any control character.
bool ListCanHold(std::string_view name) {
  return name.find('\\') == std::string_view::npos && !HasControlCharacters(name);
}

// The facts of the rows a list of side holds: the rows saved for that side, with that
// side's half.
std::map<std::string, RowFacts> FactsOf(const AppState& state, Side side, bool savedOnly) {
  std::map<std::string, RowFacts> facts;
  const ComparisonList& rows = *state.Comparison;
  for (int32_t i = 0; i < rows.Count(); ++i) {
    const FileEntry& row = *rows.ItemAt(i);
    if (!ListCanHold(row.Name) || (savedOnly && !RowSavedFor(state, row, side))) continue;
    const bool isNew = side == Side::New;
    facts[std::string(row.Name)] = {isNew ? row.NewSize : row.OldSize, isNew ? row.NewCrc : row.OldCrc,
                                    state.ListMode ? row.Status : uint16_t{0},
                                    PackedLocalTime(isNew ? row.NewTime : row.OldTime)};
  }
  return facts;
}

// Saves the side as a list and reads it back in list mode in a fresh program.
void CheckRoundTrip(FuzzEnv& env, const Options& opt, Side side) {
  AppState& state = *env.State;
  state.Options.ConfirmOverwrite = false;
  env.Fs.AddDirectory("/out");
  state.ResultSaved = false;
  FUZZ_CHECK(SaveSetAs(state, kAgain, side == Side::New ? kSaveNewList : kSaveOldList), "list not saved");
  FUZZ_CHECK(state.ResultSaved, "list saved but not marked saved");

  FuzzEnv second;
  second.Fs.AddFile(kAgain, env.Fs.Contents(kAgain));
  Options again = opt;
  again.ListMode = true;
  Configure(second, again, kAgain);
  try {
    RunComparison(*second.State);
  } catch (const ProgramExit&) {
    Broken("a saved list cannot be read back", second.Ui.Boxes.empty() ? "" : second.Ui.Boxes.back().Text);
  }
  const auto before = FactsOf(state, side, true);
  const auto after = FactsOf(*second.State, Side::New, false);
  FUZZ_CHECK(before.size() == after.size(),
             std::to_string(before.size()) + " " + std::to_string(after.size()));
  for (const auto& [name, f] : before) {
    const auto it = after.find(name);
    FUZZ_CHECK(it != after.end(), name);
    const RowFacts& g = it->second;
    FUZZ_CHECK(g.Size == f.Size && g.Crc == f.Crc && g.Status == f.Status, name);
    if (UnpackDosDateTime(f.DateTime).Year <= 2079) FUZZ_CHECK(g.DateTime == f.DateTime, name);
  }
}

}  // namespace
}  // namespace vantorel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  using namespace vantorel::fuzz;
  InputBytes in(data, size);
  const uint8_t bits = in.Byte();
  const Options opt{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0};

  FuzzEnv env;
  env.Fs.AddFile(kList, std::string(in.Rest()), 1700000000);
  Configure(env, opt, kList);
  AppState& state = *env.State;
  try {
    RunComparison(state);
  } catch (const ProgramExit& e) {
    FUZZ_CHECK(e.Code == 1, std::to_string(e.Code));
    FUZZ_CHECK(!env.Ui.Boxes.empty(), "end without a message");
    const Box& last = env.Ui.Boxes.back();
    FUZZ_CHECK(last.Type == BoxType::Error && KnownFatal(last.Text), last.Text);
    return 0;
  }
  CheckRows(state);
  CheckRoundTrip(env, opt, opt.ListMode || (bits & 32) == 0 ? Side::New : Side::Old);
  return 0;
}
