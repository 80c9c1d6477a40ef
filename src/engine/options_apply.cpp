/*
 * Moves option values between the dialog's plain form and the settings in force. LoadOptionsForm
 * fills the form and ApplyOptionsForm writes it back, sharing one table for the simple check boxes
 * and converting the rest by hand; bad input brings up a message while the other values are still
 * applied. Applying changes the two filter masks but not the rows shown, so the caller notes both
 * masks beforehand and passes them to RefilterAfterOptions. The remaining functions turn filter
 * boxes into masks and back, step font sizes and build sample lines from the form alone.
 */
#include "engine/options_apply.h"

#include <algorithm>
#include <charconv>

#include "engine/external_compare.h"
#include "engine/filter.h"
#include "model/exclude_options.h"
#include "model/masks.h"
#include "model/text_forms.h"

namespace vantorel {

namespace {

// In bytes, not characters, and the blank that ApplyOptionsForm joins to the text counts too.
constexpr size_t kBatchTextLimit = 127;

// text cut to at most limit bytes without splitting a UTF-8 character.
std::string CutText(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte to go. While it is a continuation byte the cut would fall inside a
  // character, so end moves back to that character's first byte. With limit 127 and a two-byte
  // character at 126 and 127, end becomes 126 and the whole character is dropped.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Name and size are taken together: a size that is no number or is below 1 leaves the old name in
// force too. changed is only ever set to true, so the caller must start it as false.
void ApplyFont(AppState& state, const std::string& nameText, const std::string& sizeText, std::string& name,
               int& size, const char* message, bool& changed) {
  const std::optional<int> typed = ParseFontSize(sizeText);
  if (!typed || *typed < 1) {
    state.Ui.MessageBox(BoxType::Custom, message + sizeText, Buttons::Ok);
    return;
  }
  if (*typed != size || nameText != name) {
    size = *typed;
    name = nameText;
    changed = true;
  }
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

}  // namespace

FilterBoxes InvertFilterBoxes(const FilterBoxes& boxes) {
  FilterBoxes out;
  for (size_t i = 0; i < boxes.Status.size(); ++i) out.Status[i] = !boxes.Status[i];
  out.AnyDifference = !boxes.AnyDifference;
  return out;
}

uint16_t ShowMaskOf(const FilterBoxes& excludeBoxes) {
  // Only the bits in kStatusBits are cleared, so with no box ticked the mask stays 0xFFFF, the
  // value FilterActive takes as no filter.
  uint16_t mask = 0xFFFF;
  for (int i = 0; i < 8; ++i)
    if (excludeBoxes.Status[i]) mask &= static_cast<uint16_t>(~kStatusBits[i]);
  return mask;
}

FilterBoxes ExcludeBoxesOf(uint16_t showMask) {
  FilterBoxes boxes;
  for (int i = 0; i < 8; ++i) boxes.Status[i] = (showMask & kStatusBits[i]) == 0;
  return boxes;
}

void TickAnyDifference(FilterBoxes& boxes) {
  // Starts at 1 because box 0 is Identical, which is no difference and keeps its tick as it is.
  for (int i = 1; i < 8; ++i) boxes.Status[i] = true;
}

// The check boxes that each show one option as it is: loaded from the option and applied
// back to it through this one table.
struct BoxOption {
  bool OptionsForm::*Box;
  bool Settings::*Option;
};
// A box that mirrors a setting needs only its pair here to be both loaded and applied. Boxes with
// another meaning do not belong in the table: CheckCRC is the opposite of Quick, and CheckHid and
// CheckSys are bits of SpecialAttr.
constexpr BoxOption kBoxOptions[] = {
    // Scanning
    {&OptionsForm::CheckSubDir, &Settings::Recurse},
    {&OptionsForm::CheckIgnorePath, &Settings::NoPath},
    {&OptionsForm::CheckPause, &Settings::Pause},
    {&OptionsForm::CheckAlsoArc, &Settings::SpecialAlsoArc},
    {&OptionsForm::CheckHidDirs, &Settings::HiddenDirs},
    {&OptionsForm::CheckSkipAll, &Settings::SkipAllFiles},
    {&OptionsForm::CheckErrExclude, &Settings::ExcludeErrFiles},
    {&OptionsForm::CheckMoved, &Settings::PairMoved},
    {&OptionsForm::CheckIgnoreCase, &Settings::IgnoreCase},
    {&OptionsForm::CheckVol, &Settings::VolumeID},
    // User
    {&OptionsForm::OptCloseProgress, &Settings::CloseProgressDlg},
    {&OptionsForm::OptShowStatus, &Settings::ShowStatusDlg},
    {&OptionsForm::OptStartCmdLine, &Settings::StartIfCmdLine},
    {&OptionsForm::OptShowHelpBubbles, &Settings::ShowHelpBubbles},
    {&OptionsForm::OptSaveWindowPos, &Settings::SaveWindowPos},
    {&OptionsForm::OptSaveHistory, &Settings::SaveHistory},
    {&OptionsForm::cbConfirmOverwrite, &Settings::ConfirmOverwrite},
    {&OptionsForm::cbQuitSave, &Settings::QuitSave},
    {&OptionsForm::OptFilterClear, &Settings::FilterClear},
    {&OptionsForm::optFilterSave, &Settings::FilterSave},
    {&OptionsForm::OptFilterPrint, &Settings::FilterPrint},
    // Layout
    {&OptionsForm::cbDblColumn, &Settings::DiffDblColumn},
    {&OptionsForm::cbDatimStatus, &Settings::DiffDatimStatus},
    {&OptionsForm::cbShortStatus, &Settings::DiffShortStatus},
    {&OptionsForm::cbSizeStatus, &Settings::DiffSizeStatus},
    {&OptionsForm::cbIncSize, &Settings::DiffSize},
    {&OptionsForm::cbIncCRC, &Settings::DiffCRC},
    {&OptionsForm::cbIncDate, &Settings::DiffDate},
    {&OptionsForm::cbAppendStatus, &Settings::DiffAppendStatus},
    // Batch
    {&OptionsForm::OBatchDrive, &Settings::BatchDrive},
    {&OptionsForm::OBatchExt, &Settings::BatchExt},
    {&OptionsForm::OBatchPath, &Settings::BatchPath},
    {&OptionsForm::OBatchFull, &Settings::BatchFull},
};

namespace {

// One pattern a line; blank lines are none, and a pattern that is not valid gets the
// command line's message and is not kept.
void ApplyExcludePaths(AppState& state, const std::string& lines, bool versionControl) {
  std::vector<std::string> patterns;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    // A last line without a newline runs to the end of the text; start then passes the size and
    // the loop ends.
    if (end == std::string::npos) end = lines.size();
    std::string_view line = std::string_view(lines).substr(start, end - start);
    start = end + 1;
    // Lines may end in CR LF; the CR must not become part of the pattern.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string pattern = TrimBlanks(line);
    if (pattern.empty()) continue;
    if (IsValidExcludePattern(pattern))
      patterns.push_back(pattern);
    else
      state.Ui.MessageBox(BoxType::Error, ExcludePatternMessage(pattern), Buttons::Ok);
  }
  state.Options.ExcludePatterns = std::move(patterns);
  state.Options.ExcludeVCS = versionControl;
  // RebuildPathExcludes is given nothing but state, so both options have to be stored before it
  // runs.
  RebuildPathExcludes(state);
}

}  // namespace

void LoadOptionsForm(const AppState& state, OptionsForm& form) {
  const Settings& o = state.Options;
  form.WildInclude = state.IncludeMask->MaskText;
  form.WildExclude = ExcludeMasksText(state);
  for (const BoxOption& b : kBoxOptions) form.*b.Box = o.*b.Option;
  form.StripFolders = o.StripComponents;
  form.ExcludePaths.clear();
  for (const std::string& pattern : o.ExcludePatterns) form.ExcludePaths += pattern + "\n";
  form.CheckExcludeVCS = o.ExcludeVCS;
  form.CheckCRC = !o.Quick;
  form.CheckHid = (o.SpecialAttr & 2) != 0;
  form.CheckSys = (o.SpecialAttr & 4) != 0;

  form.CBPFontName = o.PrinterFontName;
  form.CBPFontSize = std::to_string(o.PrinterFontSize);
  form.PrinterStyleSet = o.PrinterStyleSet;
  form.CustomStyles = o.CustomStyles;

  form.CountryGroup1 = o.DateFormat;
  form.CFontName = o.DisplayFontName;
  form.CFontSize = std::to_string(o.DisplayFontSize);
  form.ColorSet = o.ColorSet;
  form.CustomFore = o.CustomFore;
  form.CustomBack = o.CustomBack;

  form.LOutput = TrimBlanks(o.OutputFile);
  form.OBatchBefore = TrimBlanks(o.BatchBefore);
  form.OBatchAfter = TrimBlanks(o.BatchAfter);

  form.ExternalCompare = o.ExternalCompare;

  // ExcludeBoxesOf returns fresh boxes with AnyDifference false, so the form's own value is saved
  // here and put back after.
  const bool anyDifference = form.Exclude.AnyDifference;
  form.Exclude = ExcludeBoxesOf(state.Comparison->ShowMask);
  form.Exclude.AnyDifference = anyDifference;
  const uint16_t compare = state.Comparison->CompareMask;
  form.iCRC = (compare & CrcDiffers) == 0;
  // One missing bit of the two is enough to tick the box, while ApplyOptionsForm clears both for a
  // ticked box. A mask with only Newer cleared therefore comes back with Older cleared as well;
  // the size box works the same way.
  form.iDate = (compare & (Newer | Older)) != (Newer | Older);
  form.iSize = (compare & (Bigger | Smaller)) != (Bigger | Smaller);
}

ApplyOutcome ApplyOptionsForm(AppState& state, const OptionsForm& form) {
  Settings& o = state.Options;
  ApplyOutcome outcome;
  // Has to be compared before the loop below overwrites ShowHelpBubbles with the form's value.
  outcome.HintsChanged = o.ShowHelpBubbles != form.OptShowHelpBubbles;
  for (const BoxOption& b : kBoxOptions) o.*b.Option = form.*b.Box;
  // A form value outside the range is pulled to its nearest end: 150 becomes 99 and -3 becomes 0.
  o.StripComponents = std::clamp(form.StripFolders, 0, kMaxStripFolders);

  o.Quick = !form.CheckCRC;
  // Built anew from the two boxes, so another bit set before does not survive; both boxes ticked
  // give 6.
  o.SpecialAttr = static_cast<uint8_t>((form.CheckHid ? 2 : 0) + (form.CheckSys ? 4 : 0));

  if (SetIncludeMask(state, form.WildInclude))
    state.Ui.MessageBox(BoxType::Error, "Incorrect Include wildcard : " + form.WildInclude, Buttons::Ok);
  for (const std::string& error : SetExcludeMasks(state, form.WildExclude))
    state.Ui.MessageBox(BoxType::Error, error, Buttons::Ok);
  ApplyExcludePaths(state, form.ExcludePaths, form.CheckExcludeVCS);

  o.DateFormat = form.CountryGroup1;
  // A set other than 1 or 2 is stored as 0, as is done for PrinterStyleSet below.
  o.ColorSet = static_cast<uint16_t>(form.ColorSet == 1 || form.ColorSet == 2 ? form.ColorSet : 0);
  o.CustomFore = form.CustomFore;
  o.CustomBack = form.CustomBack;

  ApplyFont(state, form.CFontName, form.CFontSize, o.DisplayFontName, o.DisplayFontSize,
            "Incorrect font size specified for display : ", outcome.LayoutGrid);
  // ApplyOutcome reports the display font alone; this flag just takes what ApplyFont writes.
  bool printerFontChanged = false;
  ApplyFont(state, form.CBPFontName, form.CBPFontSize, o.PrinterFontName, o.PrinterFontSize,
            "Incorrect font size specified for printer : ", printerFontChanged);

  o.CustomStyles = form.CustomStyles;
  o.PrinterStyleSet = form.PrinterStyleSet == 1 || form.PrinterStyleSet == 2 ? form.PrinterStyleSet : 0;

  // From here the masks in force no longer match the rows shown until a filter pass runs.
  state.Comparison->ShowMask = ShowMaskOf(form.Exclude);
  uint16_t compare = 0xFFFF;
  if (form.iCRC) compare &= static_cast<uint16_t>(~CrcDiffers);
  if (form.iDate) compare &= static_cast<uint16_t>(~(Newer | Older));
  if (form.iSize) compare &= static_cast<uint16_t>(~(Bigger | Smaller));
  state.Comparison->CompareMask = compare;

  // A command that cannot be used is refused and the one in force stays.
  if (const std::string problem = ExternalCommandProblem(form.ExternalCompare); problem.empty())
    o.ExternalCompare = TrimBlanks(form.ExternalCompare);
  else
    state.Ui.MessageBox(BoxType::Error, problem, Buttons::Ok);

  o.OutputFile = TrimBlanks(form.LOutput);
  // The blank separates the text from the file name, and an empty text stays empty instead of
  // becoming a lone blank. LoadOptionsForm trims the blank off again, so it does not pile up each
  // time the dialog is applied.
  o.BatchBefore =
      form.OBatchBefore.empty() ? std::string() : CutText(form.OBatchBefore + " ", kBatchTextLimit);
  o.BatchAfter = form.OBatchAfter.empty() ? std::string() : CutText(" " + form.OBatchAfter, kBatchTextLimit);
  return outcome;
}

std::optional<int> ParseFontSize(const std::string& text) {
  const std::string t = TrimBlanks(text);
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  // std::from_chars does not accept a plus sign, so it is stepped over here.
  if (begin != end && *begin == '+') ++begin;
  int value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must be used up: "12pt" stops at "p" and gives no value, nor does a lone "+" or
  // a number too large for int. "-3" does parse, so callers check the range themselves.
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

std::optional<std::string> SpinFontSize(AppState& state, const std::string& text, bool up) {
  if (text.empty()) return std::nullopt;
  std::optional<int> value = ParseFontSize(text);
  if (!value) {
    state.Ui.MessageBox(BoxType::Error, "'" + text + "' is not a valid integer value", Buttons::Ok);
    return std::nullopt;
  }
  int v = *value;
  // The limits stop the step but do not pull a typed value into range: 150 stays 150 on up and
  // becomes 149 on down, and 1 stays 1 on down.
  if (up && v < 100) ++v;
  if (!up && v >= 2) --v;
  return std::to_string(v);
}

std::array<std::string, 6> LayoutSampleLines(const OptionsForm& form) {
  const bool shortForm = form.cbShortStatus;
  // Short marks run together and get one blank after the last ("xNB "), while each long word
  // brings its own ("CRC Newer Bigger ").
  std::string prefix = shortForm ? "x" : "CRC ";
  if (form.cbDatimStatus) prefix += shortForm ? "N" : "Newer ";
  if (form.cbSizeStatus) prefix += shortForm ? "B" : "Bigger ";
  if (shortForm) prefix += " ";

  std::string columns;
  if (form.cbIncSize) columns += "12345 ";
  if (form.cbIncDate) columns += "01/02/96 ";
  if (form.cbIncCRC) columns += "0FA123AB ";

  std::string both, newOnly, oldOnly;
  if (form.cbDblColumn) {
    // Blanks as wide as x stand in for the absent side, keeping the columns aligned. With only
    // cbIncSize ticked x has 19 characters, so the old-only line starts with 21 blanks: x and the
    // gap of two.
    const std::string x = columns + "FILENAME.EXT ";
    both = x + "  " + x + " /DIRECTORY";
    newOnly = x + "  " + Blanks(x.size()) + " /DIRECTORY";
    oldOnly = Blanks(x.size() + 2) + x + " /DIRECTORY";
  } else {
    both = newOnly = oldOnly = columns + "  /DIRECTORY/FILENAME.EXT";
  }
  const std::string ls10 = prefix + both;
  // The third line shows a file on the new side only and the fifth one on the old side only; the
  // others have both.
  return {ls10, ls10, prefix + newOnly, ls10, prefix + oldOnly, ls10};
}

std::string BatchSampleText(const OptionsForm& form) {
  // A drive letter has no counterpart on this system: OBatchDrive adds nothing.
  std::string text = form.OBatchBefore + " ";
  // OBatchFull counts only while OBatchPath is ticked.
  if (form.OBatchPath) text += form.OBatchFull ? "/FULL/PATH/" : "PATH/";
  text += "FILENAME";
  if (form.OBatchExt) text += ".EXT";
  text += " " + form.OBatchAfter;
  return text;
}

bool RefilterAfterOptions(AppState& state, uint16_t compareMaskBefore, uint16_t showMaskBefore) {
  const ComparisonList& list = *state.Comparison;
  if (list.Count() == 0) return false;
  // Past this line a mask has changed. ShowMask going from 0xFFFF to 0xFFFE gains no bit, so the
  // narrower pass will do; going back from 0xFFFE to 0xFFFF gains one, and rows left out before
  // can only return through ApplyFilter.
  if (list.CompareMask == compareMaskBefore && list.ShowMask == showMaskBefore) return false;
  // Only more statuses left out, the same differences ignored: the rows shown need not
  // be sorted again.
  if (list.CompareMask == compareMaskBefore && (list.ShowMask & ~showMaskBefore) == 0)
    ApplyNarrowerFilter(state);
  else
    ApplyFilter(state);
  return true;
}

}  // namespace vantorel
