// Fuzzes ParseCommandLine. The input is one option byte (settings in force before the
// command line: automode and an output file from the settings file) followed by the
// arguments separated by NUL bytes.
//
// Checked besides memory safety: a normal return leaves at most three file
// specifications and never an automode without an output file; an end of the program is
// either a help or version end (code 0, no box) or exactly one error box with one of the
// parser's messages (code 1); a message never splits a UTF-8 character of valid input.
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_env.h"
#include "model/text_forms.h"
#include "reports/command_line.h"

namespace vantorel::fuzz {
namespace {

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= s.size() && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

bool KnownMessage(const std::string& text) {
  static const char* const kExact[] = {
      "Too many filenames/wildcards",
      "Country Date format must be 0, 1 or 2 : -C0 or -C1 or -C2",
      "-F : You must specify what file attributes to add (any of HS).",
      "-I : You must specify what to ignore (one of CDS).",
      "You must specify an output filename after -O",
      "-X : You must specify what to exclude.",
      "Automode : You didn't specify an output file (-O) for saving result",
  };
  static const char* const kPrefixes[] = {
      "-E : incorrect value specified : ",
      "-F : Incorrect value specified : ",
      "-I : Incorrect value specified : ",
      "-X : Incorrect value specified : ",
      "Bad Archive type override for NEW archive : ",
      "Bad Archive type override for OLD archive : ",
      "Unknown switch : -",
      "--report-format : incorrect value specified : ",
      "--strip-components : incorrect value specified : ",
      "--exclude : incorrect value specified : ",
      "--exclude-from : cannot read ",
  };
  for (const char* m : kExact)
    if (text == m) return true;
  for (const char* p : kPrefixes)
    if (text.rfind(p, 0) == 0) return true;
  // A known long option written without its value, or with one it does not take.
  if (text.rfind("--", 0) == 0 &&
      (text.find(" : no value specified (") != std::string::npos ||
       (text.size() > 15 && text.compare(text.size() - 15, 15, " takes no value") == 0)))
    return true;
  return false;
}

}  // namespace
}  // namespace vantorel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  using namespace vantorel::fuzz;
  InputBytes in(data, size);
  const uint8_t options = in.Byte();
  FuzzEnv env;
  AppState& state = *env.State;
  state.Options.AutoMode = (options & 1) != 0;
  if (options & 2) state.Options.OutputFile = "/out/result.dif";

  std::vector<std::string> args;
  const std::string_view rest = in.Rest();
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\0', start);
    if (end == std::string_view::npos) end = rest.size();
    args.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  bool allUtf8 = true;
  for (const std::string& a : args) allUtf8 = allUtf8 && ValidUtf8(a);

  std::ostringstream out;
  try {
    ParseCommandLine(state, args, out);
  } catch (const ProgramExit& e) {
    if (e.Code == 0) {
      FUZZ_CHECK(env.Ui.Boxes.empty(), env.Ui.Boxes.front().Text);
      FUZZ_CHECK(!out.str().empty(), "help or version end without output");
      return 0;
    }
    FUZZ_CHECK(e.Code == 1, std::to_string(e.Code));
    FUZZ_CHECK(env.Ui.Boxes.size() == 1, "one error box");
    const Box& box = env.Ui.Boxes.front();
    FUZZ_CHECK(box.Type == BoxType::Error, box.Text);
    FUZZ_CHECK(KnownMessage(box.Text), box.Text);
    if (allUtf8) FUZZ_CHECK(ValidUtf8(box.Text), box.Text);
    return 0;
  }
  FUZZ_CHECK(env.Ui.Boxes.empty(), env.Ui.Boxes.front().Text);
  FUZZ_CHECK(state.FileSpecs.size() <= 3, std::to_string(state.FileSpecs.size()));
  FUZZ_CHECK(!state.Options.AutoMode || !state.Options.OutputFile.empty(), "automode without output");
  const size_t mask = state.ListMode ? 1 : 2;
  if (state.FileSpecs.size() > mask) {
    FUZZ_CHECK(state.FileSpecs[mask] == UpperCaseText(state.FileSpecs[mask]), state.FileSpecs[mask]);
  }
  FUZZ_CHECK(out.str().empty(), out.str());
  return 0;
}
