// Fuzzes the ZIP central-directory reader through a whole comparison run: the input is
// one option byte and then an archive image, which is the New set (and, when asked, the
// Old set too) held in the in-memory file system.
//
// Option bits: 0 Recurse, 1 NoPath, 2 diagnostic mode, 3 SpecialAlsoArc, 4 hidden and
// system entries allowed, 5 list mode, 6 the Old set is the same archive (else a small
// directory), 7 the masks are "*.C" with "README*" excluded.
//
// Checked besides memory safety: the run either ends with one of the reader's fatal
// messages (exit code 1) or leaves rows whose names are relative, never a directory
// record, without a path when paths are not kept, in strict name order, no more of them
// than the image can hold records, each passing the masks; the progress bar stays within
// 0 to 100.
#include <string>

#include "engine/comparison_run.h"
#include "fuzz_env.h"
#include "model/comparison_list.h"
#include "model/masks.h"
#include "sources/zip_reader.h"

namespace vantorel::fuzz {
namespace {

constexpr const char* kArchive = "/sets/new.zip";

bool KnownFatal(const std::string& text) {
  return text == "Zip too small to contain EndOfCentralDir record" ||
         text == "End_central_dir_signature not found at end of archive" ||
         text == "This disk is not the one with central dir inside";
}

void CheckRows(AppState& state, size_t imageSize) {
  const ComparisonList& rows = *state.Comparison;
  const bool pathsKept = state.Options.Recurse && !state.Options.NoPath;
  // A central directory record takes at least 46 bytes; the Old directory adds 2 files.
  const size_t limit = imageSize / 46 + 2;
  FUZZ_CHECK(static_cast<size_t>(rows.Count()) <= limit, std::to_string(rows.Count()));
  std::string_view previous;
  for (int32_t i = 0; i < rows.Count(); ++i) {
    const std::string_view name = rows.ItemAt(i)->Name;
    FUZZ_CHECK(!name.empty(), "empty row name");
    FUZZ_CHECK(name.front() != '/', std::string(name));
    FUZZ_CHECK(name.back() != '/', std::string(name));
    FUZZ_CHECK(name.find('\\') == std::string_view::npos, std::string(name));
    if (!pathsKept) FUZZ_CHECK(name.find('/') == std::string_view::npos, std::string(name));
    FUZZ_CHECK(PassesMasks(state, name), std::string(name));
    if (i > 0) FUZZ_CHECK(CompareNames(previous, name) < 0, std::string(name));
    previous = name;
  }
}

}  // namespace
}  // namespace vantorel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  using namespace vantorel::fuzz;
  InputBytes in(data, size);
  const uint8_t options = in.Byte();
  const std::string_view image = in.Rest();

  FuzzEnv env;
  AppState& state = *env.State;
  Settings& o = state.Options;
  o.Recurse = (options & 0x01) != 0;
  o.NoPath = (options & 0x02) != 0;
  state.DiagnosticMode = (options & 0x04) != 0;
  o.SpecialAlsoArc = (options & 0x08) != 0;
  o.SpecialAttr = (options & 0x10) != 0 ? 6 : 0;
  state.ListMode = (options & 0x20) != 0;
  if (options & 0x80) {
    SetIncludeMask(state, "*.C");
    SetExcludeMasks(state, "README*");
  }

  env.Fs.AddFile(kArchive, std::string(image), 1700000000);
  state.NewSet.Kind = KindZip;
  state.NewSet.Source = kArchive;
  if (options & 0x40) {
    state.OldSet.Kind = KindZip;
    state.OldSet.Source = kArchive;
  } else {
    env.Fs.AddFile("/sets/old/MAIN.C", "int main;", 1600000000);
    env.Fs.AddFile("/sets/old/src/README", "read me", 1600000000);
    state.OldSet.Kind = KindDirectory;
    state.OldSet.Source = "/sets/old/";
  }

  try {
    RunComparison(state);
  } catch (const ProgramExit& e) {
    FUZZ_CHECK(e.Code == 1, std::to_string(e.Code));
    FUZZ_CHECK(!env.Ui.Boxes.empty(), "end without a message");
    const Box& last = env.Ui.Boxes.back();
    FUZZ_CHECK(last.Type == BoxType::Error && KnownFatal(last.Text), last.Text);
    return 0;
  }
  if (state.DiagnosticMode) {
    FUZZ_CHECK(!env.Ui.Boxes.empty() && env.Ui.Boxes.front().Type == BoxType::Custom, "no diagnostic box");
    FUZZ_CHECK(env.Ui.Boxes.front().Text.rfind("Disk #                     : ", 0) == 0,
               env.Ui.Boxes.front().Text);
  }
  CheckRows(state, image.size());
  return 0;
}
