/*
 * Turns the program's arguments into changes of AppState: options, comparison masks, file
 * specifications, exclude patterns and archive kind overrides. ParseCommandLine feeds the
 * arguments to one Parser, which sorts each into file specification, long option or single-letter
 * switch and writes the effect straight into the state. Parser::Finish then makes the checks that
 * depend on all arguments, and the path excludes are rebuilt last. An error leaves through Fail,
 * which does not come back, so the code after a check can rely on it. QuietRequested reads the raw
 * arguments without a Parser.
 */
#include "reports/command_line.h"

#include <memory>
#include <ostream>
#include <string_view>

#include "model/exclude_options.h"
#include "model/terminate.h"
#include "model/text_forms.h"
#include "platform/file_system.h"
#include "platform/text_file.h"

namespace vantorel {

namespace {

// The values of F, I and X are read for at most this many letters.
constexpr size_t kMaxValueLetters = 98;
constexpr size_t kMaxFileSpecs = 3;
// "-" alone: standard input as a set, standard output as the -O file.
constexpr const char* kStandardStreamName = "-";

// Bit n is the status with index n in the colour and style tables, so kNewer, index 4, is 0x10.
constexpr uint16_t kIdentical = 0x01, kCrcDiffers = 0x02, kInserted = 0x04, kDeleted = 0x08, kNewer = 0x10,
                   kOlder = 0x20, kBigger = 0x40, kSmaller = 0x80;

// Terminate must not return: callers have no return of their own after a failed check, as in
// ExcludeFrom, which goes on to use file.
[[noreturn]] void Fail(AppState& state, const std::string& message) {
  Terminate(state, BoxType::Error, message);
}

// The switch letter: the character after "-", a whole UTF-8 sequence when it is one, so
// that a message never shows half a character; a blank when there is none.
size_t LetterLength(std::string_view arg) {
  if (arg.size() < 2) return 0;
  const auto lead = static_cast<unsigned char>(arg[1]);
  size_t length = 1;
  // Bytes from 0xC0 up lead a multi-byte sequence. For "-é", the bytes 2D C3 A9, length grows from
  // 1 to 2, and Switch refuses a letter longer than one byte.
  if (lead >= 0xC0) {
    while (1 + length < arg.size() && (static_cast<unsigned char>(arg[1 + length]) & 0xC0) == 0x80) ++length;
  }
  return length;
}

// The first count characters of text, counting a UTF-8 sequence as one character, so
// that a value cut for a message never ends in half a character.
std::string FirstCharacters(std::string_view text, size_t count) {
  size_t end = 0;
  // Each pass takes one byte and the continuation bytes after it, so end stops at a character
  // boundary. A text of fewer than count characters comes back whole.
  for (size_t characters = 0; end < text.size() && characters < count; ++characters) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(text.substr(0, end));
}

// KindOverride stores the two halves in different places: Kind as the side's override, Width as
// the CrcKind of its set.
struct KindAndWidth {
  uint8_t Kind;
  uint8_t Width;
};

// The kinds that an archive or list extension names (as a file's extension, only its
// first three letters count); None for any other text.
KindAndWidth KindOfExtension(std::string_view extension) {
  // The cut makes CPIO match CPI. A two-letter name such as 7Z is compared whole, so 7ZX matches
  // nothing.
  const std::string ext = UpperCaseText(extension.substr(0, 3));
  if (ext == "ZIP" || ext == "EXE") return {KindZip, Crc32};
  if (ext == "ARJ") return {KindArj, Crc32};
  if (ext == "LST") return {KindList, Crc32};
  // The archives the archive reader reads, by the first letters of their usual names.
  for (const char* name : {"TAR", "TGZ", "7Z", "ISO", "CPI", "DEB", "RAR", "CAB", "LZH", "LHA"})
    if (ext == name) return {KindArchive, Crc32};
  if (ext == "PAK") return {KindLha, Crc16};
  if (ext == "ZOO") return {KindZoo, Crc16};
  if (ext == "ARC") return {KindArc, Crc16};
  return {KindNone, Crc32};
}

// A pattern file is read up to this size (a file of patterns is small; anything larger
// is no such file).
constexpr size_t kMaxExcludeFile = 1 << 20;

// Reads one command line. Call Argument for the arguments in order and Finish once after the last.
// Between arguments it keeps only whether "--" has been seen; all results go into state_. Since o_
// refers to state.Options, a switch changes the options in place, on top of the values they held
// before.
class Parser {
 public:
  Parser(AppState& state, std::ostream& out) : state_(state), o_(state.Options), out_(out) {}

  void Argument(const std::string& arg) {
    // The order of the tests matters. A lone "-" must be caught as a file specification before the
    // switch branches, an exact "--" before the long options, and --help and --version before
    // LongOption, which would call them unknown. An empty argument counts as a file specification
    // and takes its place among them.
    if (switchesEnded_ || arg.empty() || arg[0] != '-' || arg == kStandardStreamName) {
      FileSpec(arg);
    } else if (arg == "--") {
      switchesEnded_ = true;
    } else if (UpperCaseText(arg) == "--HELP") {
      Help();
    } else if (UpperCaseText(arg) == "--VERSION") {
      out_ << "Vantorel " << VANTOREL_VERSION << "\n";
      out_.flush();
      Terminate(state_, BoxType::Custom, "");
    } else if (arg.size() > 2 && arg[1] == '-') {
      LongOption(arg);
    } else {
      // "-XCD" splits into the letter X and the raw value CD. Only the letter is upper-cased here,
      // because -O needs its file name as typed.
      const size_t length = LetterLength(arg);
      const std::string letter = length == 0 ? " " : UpperCaseText(arg.substr(1, length));
      const std::string raw = arg.substr(1 + length);
      Switch(letter, raw);
    }
  }

  // Checks that need the whole command line.
  void Finish() {
    // A result written to standard output is meant for a pipe or a script, where a window
    // waiting for the user would hold everything up: it is an automode run.
    if (o_.OutputFile == kStandardStreamName) AutoMode();
    // -O may follow -A, and either value may have been in the options before parsing, so the pair
    // is judged after the last argument.
    if (o_.AutoMode && o_.OutputFile.empty()) {
      Fail(state_, "Automode : You didn't specify an output file (-O) for saving result");
    }
    // The mask is the second file argument in list mode, the third otherwise; -L may
    // come after it.
    const size_t mask = state_.ListMode ? 1 : 2;
    if (state_.FileSpecs.size() > mask) state_.FileSpecs[mask] = UpperCaseText(state_.FileSpecs[mask]);
  }

 private:
  void FileSpec(const std::string& arg) {
    if (state_.FileSpecs.size() >= kMaxFileSpecs) Fail(state_, "Too many filenames/wildcards");
    state_.FileSpecs.push_back(arg);
  }

  void Help() {
    out_ << SyntaxHelpText();
    out_.flush();
    Terminate(state_, BoxType::Custom, "");
  }

  // A long option is named whole ("--quiet", not "--q"); its name in any letter case,
  // its value after "=".
  void LongOption(const std::string& arg) {
    // The first "=" splits, so --exclude=a=b has the value a=b. Without one, equals is npos and
    // the whole argument is the name.
    const size_t equals = arg.find('=');
    const std::string name = UpperCaseText(arg.substr(0, equals));
    // Kept apart from an empty value: "--quiet=" is refused by takesNone although nothing follows
    // the sign, while "--exclude=" passes needsValue and is left to the pattern check.
    const bool hasValue = equals != std::string::npos;
    const std::string value = hasValue ? arg.substr(equals + 1) : "";
    // A known option written the other way is named as such.
    auto needsValue = [&] {
      if (!hasValue) Fail(state_, arg + " : no value specified (" + arg + "=...)");
    };
    auto takesNone = [&] {
      if (hasValue) Fail(state_, arg.substr(0, equals) + " takes no value");
    };
    if (name == "--REPORT-FORMAT") {
      needsValue();
      const std::string format = UpperCaseText(value);
      if (format == "TEXT")
        o_.DiffFormat = ReportFormat::Text;
      else if (format == "CSV")
        o_.DiffFormat = ReportFormat::Csv;
      else if (format == "JSON")
        o_.DiffFormat = ReportFormat::Json;
      else if (format == "JSONL")
        o_.DiffFormat = ReportFormat::JsonLines;
      else
        Fail(state_, "--report-format : incorrect value specified : " + value);
    } else if (name == "--MOVED") {
      takesNone();
      o_.PairMoved = true;
    } else if (name == "--IGNORE-CASE") {
      takesNone();
      o_.IgnoreCase = true;
    } else if (name == "--QUIET") {
      takesNone();
      o_.Quiet = true;
    } else if (name == "--EXCLUDE") {
      needsValue();
      if (!IsValidExcludePattern(value)) Fail(state_, ExcludePatternMessage(value));
      state_.CommandLineExcludes.Add(value);
    } else if (name == "--EXCLUDE-FROM") {
      needsValue();
      ExcludeFrom(value);
    } else if (name == "--EXCLUDE-VCS") {
      takesNone();
      state_.CommandLineExcludes.AddVersionControl();
    } else if (name == "--STRIP-COMPONENTS") {
      needsValue();
      // The limit of three digits keeps the number within 0..999, so std::stoi cannot throw below.
      // "007" gives 7; "-1", "+2" and an empty value are refused.
      const bool digits =
          !value.empty() && value.size() <= 3 && value.find_first_not_of("0123456789") == std::string::npos;
      if (!digits) Fail(state_, "--strip-components : incorrect value specified : " + value);
      o_.StripComponents = std::stoi(value);
    } else {
      Fail(state_, "Unknown switch : " + arg);
    }
  }

  // The patterns of a file, one a line; blank lines and lines starting with "#" are none.
  void ExcludeFrom(const std::string& path) {
    std::unique_ptr<InputFile> file = state_.Fs.OpenRead(path);
    if (!file) Fail(state_, "--exclude-from : cannot read " + path + " : " + state_.Fs.LastError());
    std::string text, line;
    char buffer[4096];
    // The size is tested before each append, so text can pass kMaxExcludeFile by less than one
    // buffer, which bounds the memory used.
    for (int64_t n; (n = file->Read(buffer, sizeof buffer)) > 0 && text.size() < kMaxExcludeFile;)
      text.append(buffer, static_cast<size_t>(n));
    file->Close();
    // The difference in size is the number of bytes to drop from the front, 0 without a byte order
    // mark. Left in, the mark would become part of the first pattern or hide a "#" that starts the
    // first line.
    text.erase(0, text.size() - WithoutByteOrderMark(text).size());
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      // A last line without a newline runs to the end of text; start then becomes text.size() + 1,
      // which ends the loop.
      if (end == std::string::npos) end = text.size();
      line = text.substr(start, end - start);
      start = end + 1;
      // Dropped before the test for an empty line, so that a blank line ending in CR LF counts as
      // blank too.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      state_.CommandLineExcludes.Add(line);
    }
  }

  // Reached from -A, and from Finish when the result goes to standard output. It only assigns
  // fixed values, so a second call changes nothing.
  void AutoMode() {
    o_.AutoMode = true;
    o_.SkipAllFiles = true;
    o_.StartIfCmdLine = true;
    o_.CloseProgressDlg = true;
    o_.ShowStatusDlg = false;
  }

  // Both masks are returned by reference so that switches clear bits in place; Comparison must
  // exist by then. CompareMask says which differences count, ShowMask which statuses are listed:
  // in a filtered Diff report a row that is only Newer prints as Same after -ID but is left out
  // after -XN.
  uint16_t& CompareMask() { return state_.Comparison->CompareMask; }
  uint16_t& ShowMask() { return state_.Comparison->ShowMask; }

  void Switch(const std::string& letter, const std::string& raw) {
    const std::string value = UpperCaseText(raw);
    // The switch below looks at letter[0] alone and would see only the first byte of a multi-byte
    // letter.
    if (letter.size() != 1) Fail(state_, "Unknown switch : -" + letter);
    switch (letter[0]) {
      case 'A': AutoMode(); break;
      case 'B': o_.Batch = true; break;
      case 'C': DateFormat(value); break;
      // Parsing only clears bits of ShowMask, so -D, -M and -X add up in any order: from 0xFF, -D
      // leaves 0xFE and -M after it 0xF2.
      case 'D': ShowMask() &= static_cast<uint16_t>(~kIdentical); break;
      case 'E':
        if (!value.empty() && value != "X") Fail(state_, "-E : incorrect value specified : " + value);
        o_.SkipAllFiles = true;
        if (value == "X") o_.ExcludeErrFiles = true;
        break;
      case 'F': Attributes(value); break;
      case 'H':
      case '?': Help(); break;
      case 'I': Ignore(value); break;
      case 'L':
        state_.ListMode = true;
        state_.NewSet.Pending = false;
        break;
      case 'M': ShowMask() &= static_cast<uint16_t>(~(kInserted | kDeleted)); break;
      case 'N': o_.NoPath = true; break;
      case 'O':
        if (raw.empty()) Fail(state_, "You must specify an output filename after -O");
        // Compared upper-cased, so -Op prints as well, while a file name is stored from raw. -O-
        // stores "-", which Finish looks for.
        o_.OutputFile = value == "P" ? "Printer" : raw;
        break;
      case 'P': o_.Pause = true; break;
      case 'Q': o_.Quick = true; break;
      // "-R-" switches off a recursion that the options already have on; with no value the switch
      // turns it on.
      case 'R': o_.Recurse = value != "-"; break;
      case 'V':
        o_.Verbose = true;
        o_.DiffAppendStatus = true;
        break;
      case 'X': Exclude(value); break;
      case 'Z': state_.DiagnosticMode = true; break;
      case '1': KindOverride(value, Side::New); break;
      case '2': KindOverride(value, Side::Old); break;
      default: Fail(state_, "Unknown switch : -" + letter);
    }
  }

  void DateFormat(const std::string& value) {
    // The whole value is compared, not its first character: "-C1" passes, "-C12" and a bare "-C"
    // fail. Past this check the digit is 0..2, which the cast below relies on.
    const std::string digit = value.substr(0, 3);
    if (digit != "0" && digit != "1" && digit != "2") {
      Fail(state_, "Country Date format must be 0, 1 or 2 : -C0 or -C1 or -C2");
    }
    o_.DateFormat = static_cast<DateOrder>(digit[0] - '0');
  }

  void Attributes(const std::string& value) {
    if (value.empty()) Fail(state_, "-F : You must specify what file attributes to add (any of HS).");
    // Letters add to the attributes already in the options and cannot remove one: -FHS ORs 2 and
    // 4, together 6, into SpecialAttr.
    for (char c : std::string_view(value).substr(0, kMaxValueLetters)) {
      switch (c) {
        case 'H': o_.SpecialAttr |= 2; break;
        case 'S': o_.SpecialAttr |= 4; break;
        case 'V': o_.SpecialAttr |= 8; break;
        case 'D': o_.HiddenDirs = true; break;
        case 'A': o_.SpecialAlsoArc = true; break;
        default: Fail(state_, "-F : Incorrect value specified : " + BadLetter(value, c));
      }
    }
  }

  void Ignore(const std::string& value) {
    if (value.empty()) Fail(state_, "-I : You must specify what to ignore (one of CDS).");
    // D and S each clear a pair of bits, since a date or a size can differ either way. From 0xFF,
    // -IDS gives 0xCF and then 0x0F.
    for (char c : std::string_view(value).substr(0, kMaxValueLetters)) {
      switch (c) {
        case 'C': CompareMask() &= static_cast<uint16_t>(~kCrcDiffers); break;
        case 'D': CompareMask() &= static_cast<uint16_t>(~(kNewer | kOlder)); break;
        case 'S': CompareMask() &= static_cast<uint16_t>(~(kBigger | kSmaller)); break;
        default: Fail(state_, "-I : Incorrect value specified : " + BadLetter(value, c));
      }
    }
  }

  void Exclude(const std::string& value) {
    if (value.empty()) Fail(state_, "-X : You must specify what to exclude.");
    // The letters do not mean the same as in -I: D is Deleted here and not the date, S is Smaller
    // and not the size. -X= clears the same bit as -D, and -XID the same two as -M.
    for (char c : std::string_view(value).substr(0, kMaxValueLetters)) {
      uint16_t bits = 0;
      switch (c) {
        case '=': bits = kIdentical; break;
        case 'C': bits = kCrcDiffers; break;
        case 'I': bits = kInserted; break;
        case 'D': bits = kDeleted; break;
        case 'N': bits = kNewer; break;
        case 'O': bits = kOlder; break;
        case 'B': bits = kBigger; break;
        case 'S': bits = kSmaller; break;
        default: Fail(state_, "-X : Incorrect value specified : " + BadLetter(value, c));
      }
      ShowMask() &= static_cast<uint16_t>(~bits);
    }
  }

  // The bad letter as the user sees it: a whole UTF-8 character.
  static std::string BadLetter(const std::string& value, char c) {
    // The first occurrence of c is the bad one: had the same byte stood earlier, the caller's loop
    // would have failed there.
    const size_t at = value.find(c);
    if (static_cast<unsigned char>(c) < 0xC0) return std::string(1, c);
    size_t end = at + 1;
    while (end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) ++end;
    return value.substr(at, end - at);
  }

  void KindOverride(const std::string& value, Side side) {
    // Four characters are kept for the message, though KindOfExtension looks at three: -1foobar is
    // reported as FOOB.
    const std::string extension = FirstCharacters(value, 4);
    const KindAndWidth kind = KindOfExtension(extension);
    if (kind.Kind == KindNone) {
      Fail(state_,
           std::string("Bad Archive type override for ") + SideWord(side) + " archive : " + extension);
    }
    (side == Side::New ? state_.NewKindOverride : state_.OldKindOverride) = kind.Kind;
    // The CRC width follows the kind: -2ARC gives the Old set KindArc and Crc16, -2ZIP gives it
    // KindZip and Crc32.
    SetOf(state_, side).CrcKind = kind.Width;
  }

  AppState& state_;
  Settings& o_;
  std::ostream& out_;
  // Set by "--" and never cleared, so each command line needs a Parser of its own.
  bool switchesEnded_ = false;
};

}  // namespace

void ParseCommandLine(AppState& state, const std::vector<std::string>& args, std::ostream& out) {
  // Emptied so that a repeated call does not add to earlier arguments; the options are not reset
  // here.
  state.FileSpecs.clear();
  state.CommandLineExcludes.Clear();
  Parser parser(state, out);
  for (size_t i = 0; i < args.size(); ++i) {
    // "-O file" with a blank is read as "-Ofile", as shell users write it; "-O -" is
    // standard output.
    if ((args[i] == "-O" || args[i] == "-o") && i + 1 < args.size() && !args[i + 1].empty() &&
        (args[i + 1][0] != '-' || args[i + 1] == "-")) {
      // "-O" and "out.txt" become "-Oout.txt", and the extra step of i keeps out.txt from being
      // taken as a file specification too. When another switch follows, nothing is joined and the
      // bare -O fails in Switch for want of a name.
      parser.Argument(args[i] + args[i + 1]);
      ++i;
      continue;
    }
    parser.Argument(args[i]);
  }
  parser.Finish();
  // Comes after the loop because any argument up to the last may add to CommandLineExcludes.
  RebuildPathExcludes(state);
}

bool QuietRequested(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // Arguments after "--" are file specifications, so a file called --quiet does not silence the
    // run.
    if (arg == "--") return false;
    if (UpperCaseText(arg) == "--QUIET") return true;
  }
  return false;
}

const std::string& SyntaxHelpText() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. Nothing ties the text to the parser: a switch added to Switch or LongOption, or an
  // extension added to KindOfExtension, has to be written in here by hand.
  static const std::string text =
      "Vantorel compares two sets of files and shows file by file what changed.\n"
      "\n"
      "Usage:\n"
      "  vantorel [switches] [NEW [OLD [MASK]]]\n"
      "  vantorel -L [switches] NEW [MASK]\n"
      "\n"
      "NEW and OLD are each a directory, a ZIP archive (.ZIP, a self-extracting\n"
      ".EXE, or a ZIP under another name: .jar, .whl, .docx, ...), another archive\n"
      "(tar plain or compressed with gzip, bzip2, xz, lzma, zstd or lz4, cpio, ISO\n"
      "9660, 7z, rar, cab, lha, ar, .deb) or a list file (.LST) saved by Vantorel.\n"
      "Archives and lists are known by their first bytes whatever their names (-1\n"
      "and -2 force a kind) and are read without unpacking to disk. MASK is an\n"
      "include mask such as *.TXT; it matches file names in any letter case.\n"
      "NEW or OLD (not both) may be \"-\": a list read from standard input, in one\n"
      "pass, as another Vantorel writes it with -L -O- (for example through ssh).\n"
      "Switches begin with \"-\"; their letters and letter values may be written in\n"
      "either case, and the output file name of -O keeps its case. \"--\" ends the\n"
      "switches: every later argument is NEW, OLD or MASK. At most three such\n"
      "arguments.\n"
      "\n"
      "Switches:\n"
      "  -A          automode: compare, write the result to the output file and\n"
      "              quit without asking; files that cannot be read are marked\n"
      "              Unreadable\n"
      "  -B          write the Diff report as a bare list of file names\n"
      "  -C0 -C1 -C2 date format: 0 USA (month/day/year), 1 Europe (day/month/year),\n"
      "              2 Japan (year/month/day)\n"
      "  -D          exclude Identical files\n"
      "  -E          skip files that cannot be read, without asking (they are\n"
      "              marked Unreadable)\n"
      "  -EX         the same\n"
      "  -F<letters> also scan: H hidden files, S system files, V volume labels;\n"
      "              D also scan hidden directories; A apply H and S to archives too\n"
      "  -H, -?      show this help (also --help)\n"
      "  -I<letters> ignore differences: C of CRC, D of date and time, S of size\n"
      "  -L          list generation: list the NEW set with its checksums; the\n"
      "              second argument is then the include mask\n"
      "  -M          exclude Inserted and Deleted files\n"
      "  -N          ignore the paths of files in subdirectories\n"
      "  -O<file>    output file of automode (Diff report, or list with -L);\n"
      "              -O <file> with a blank works too; -O- is standard output\n"
      "              and makes the run an automode run (as -A)\n"
      "  -OP         print the Diff report instead of saving it\n"
      "  -P          pause before each set is scanned\n"
      "  -Q          quick: no CRC computation\n"
      "  -R          scan subdirectories\n"
      "  -R-         do not scan subdirectories\n"
      "  -V          verbose: add the status summary at the end of the Diff report\n"
      "  -X<letters> exclude statuses: = Identical, C CRC differs, I Inserted,\n"
      "              D Deleted, N Newer, O Older, B Bigger, S Smaller\n"
      "  -Z          diagnostic mode\n"
      "  -1<ext>     read NEW as an archive or list of that type: ZIP, EXE, LST, or\n"
      "              TAR (any archive the archive reader reads: TAR, TGZ, 7Z, ISO,\n"
      "              CPIO, DEB, RAR, CAB, LZH, LHA)\n"
      "              (ARJ, PAK, ZOO and ARC are recognised but not read)\n"
      "  -2<ext>     the same for OLD\n"
      "  --exclude=PATTERN\n"
      "              leave out the files and directories PATTERN matches (again for\n"
      "              more patterns): * any characters but /, ** any characters,\n"
      "              ? one character, [...] one of a set; with a / the pattern\n"
      "              matches the path from the top of the set, without one any part\n"
      "              of it; a trailing / matches directories only. A left-out\n"
      "              directory is not read at all\n"
      "  --exclude-from=FILE\n"
      "              the patterns of FILE, one a line (# starts a comment)\n"
      "  --exclude-vcs\n"
      "              leave out .git, .svn, .hg, CVS and .bzr directories\n"
      "              (these three add to the patterns stored on the options'\n"
      "              Scanning page, for as long as the program runs; they are\n"
      "              never saved)\n"
      "  --ignore-case\n"
      "              match names without regard to letter case (Unicode simple\n"
      "              case folding: README is readme; a sharp s is not ss), for\n"
      "              trees copied to or from FAT, exFAT, NTFS or macOS; the report\n"
      "              names a row as its NEW file is spelt. Two names of one set that\n"
      "              differ only in case keep a row each and are named in a warning\n"
      "  --moved     pair an Inserted and a Deleted file of the same size and CRC\n"
      "              (the only such pair) into one Moved row \"old -> new\"\n"
      "  --quiet     print nothing but errors (no warnings, notes or progress);\n"
      "              the exit code is the same\n"
      "  --report-format=text|csv|json|jsonl\n"
      "              form of the saved Diff report: the text report (default),\n"
      "              CSV, one JSON document, or JSON Lines (one row a line)\n"
      "  --strip-components=N\n"
      "              leave out the first N folders of every name of an archive or\n"
      "              list side (as tar does), so that project-1.4.tar.gz, whose\n"
      "              files all lie in project-1.4/, lines up with ~/src/project;\n"
      "              names with no more than N parts are not taken\n"
      "  --version   show the version\n"
      "\n"
      "Switches override the stored options for this run only. The filters of -D,\n"
      "-I, -M and -X apply to the comparison that the command line starts, whatever\n"
      "the option \"Clear filter before each comparison\" says; that option clears\n"
      "them when sets are chosen anew afterwards.\n"
      "\n"
      "Automode:\n"
      "  With -A, and when the option to start when the command line names the sets\n"
      "  is on, Vantorel compares at once (NEW alone with -L), writes the result to\n"
      "  the output file of -O (or of the options' Batch page) and ends; -OP prints\n"
      "  it. No question is asked and no window waits for input. Without an output\n"
      "  file, automode stops with an error before anything is read. Files that\n"
      "  cannot be read keep their rows with the status Unreadable and are counted\n"
      "  on standard error; without -R, subdirectories of a directory set are not\n"
      "  compared, and standard error says how many were left out.\n"
      "\n"
      "Exit codes:\n"
      "  0  normal end; in automode: every row shown is Identical (or, with -L, the\n"
      "     list was written) and every file could be read\n"
      "  1  an error ended the program (bad switch, empty or missing set, unreadable\n"
      "     archive or list, report not written, no display); its message is on\n"
      "     standard error, with --quiet too\n"
      "  2  automode: at least one row shown differs, or a file could not be read\n";
  return text;
}

}  // namespace vantorel
