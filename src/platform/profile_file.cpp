/*
 * Keeps a profile of sections and key=value entries as a list of lines, so that comments, blank
 * lines and unrecognized text survive a load and save. ParseLine classifies a line and stores its
 * folded name, and lookups compare that with a trimmed and folded argument. Reads and writes use
 * the first section of a name, while DeleteSection removes all of them. Load raises refuseSave_
 * until the text has been read in full, and Save obeys it, so a file that exists but could not be
 * read is not overwritten.
 */
#include "platform/profile_file.h"

#include <algorithm>

#include "platform/text_file.h"

namespace vantorel {

namespace {

constexpr size_t npos = std::string::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Only ASCII letters are folded, independent of the locale; names that differ in the case of other
// letters stay distinct.
std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The length 3 is given because a view made from the bare literal would end before its zero byte.
bool BreaksLine(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != npos; }

}  // namespace

ProfileFile::Line ProfileFile::ParseLine(std::string_view text) {
  Line line;
  line.Text = std::string(text);
  const std::string_view body = Trim(text);
  if (body.empty() || body.front() == ';') return line;
  if (body.front() == '[') {
    const size_t close = body.find(']');
    // A "[" without "]" leaves the line as plain text, even when it contains "=".
    if (close == npos) return line;
    line.Kind = LineKind::Section;
    // Text after the "]" plays no part in the name: "[ Main ] x" is section "main".
    line.Folded = Fold(Trim(body.substr(1, close - 1)));
    return line;
  }
  // The first "=" divides the line, so "a=b=c" has key "a" and value "b=c".
  const size_t equals = body.find('=');
  if (equals == npos) return line;
  const std::string_view key = Trim(body.substr(0, equals));
  if (key.empty()) return line;
  line.Kind = LineKind::Entry;
  line.Folded = Fold(key);
  line.Value = std::string(Trim(body.substr(equals + 1)));
  return line;
}

void ProfileFile::LoadText(std::string_view text) {
  lines_.clear();
  refuseSave_ = false;
  // A byte-order mark in front would hide the first section's header, and with it every
  // key of that section; it is dropped (and not written again).
  text = WithoutByteOrderMark(text);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    // A line ends at LF; every CR before it belongs to the line end (a file edited on
    // several systems may hold CR CR LF). Keeping one would put a CR into the value and
    // change the line again at every save.
    while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    lines_.push_back(ParseLine(piece));
    // After a final LF start equals the text size and the loop ends, so "a\n" gives one line and
    // no empty one behind it.
    start = end + 1;
  }
}

ProfileLoad ProfileFile::Load(FileSystem& fs, const std::string& path) {
  lines_.clear();
  refuseSave_ = false;
  FileInfo info;
  if (!fs.Stat(path, info)) return ProfileLoad::Missing;
  // The file exists, so from here on each early return leaves saving refused; LoadText lifts that
  // at the end. A missing file returned earlier and may be created by Save.
  refuseSave_ = true;
  if (info.Type != EntryType::File || info.Size > kMaxFileSize) return ProfileLoad::Unreadable;
  std::unique_ptr<InputFile> in = fs.OpenRead(path);
  if (!in) return ProfileLoad::Unreadable;
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    const int64_t n = in->Read(buffer, sizeof buffer);
    if (n < 0) return ProfileLoad::Unreadable;
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // The file may grow while it is read; the limit holds for what is read.
    if (static_cast<int64_t>(text.size()) > kMaxFileSize) return ProfileLoad::Unreadable;
  }
  in->Close();
  LoadText(text);
  return ProfileLoad::Loaded;
}

size_t ProfileFile::FindSection(const std::string& folded) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].Kind == LineKind::Section && lines_[i].Folded == folded) return i;
  }
  return npos;
}

// Gives the index just past the section: the next header, or the line count for the last section.
size_t ProfileFile::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && lines_[i].Kind != LineKind::Section) ++i;
  return i;
}

std::optional<std::string> ProfileFile::GetString(std::string_view section, std::string_view key) const {
  const size_t header = FindSection(Fold(Trim(section)));
  if (header == npos) return std::nullopt;
  const std::string folded = Fold(Trim(key));
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    // When a key is repeated, its first entry counts; WriteString changes that same one.
    if (lines_[i].Kind == LineKind::Entry && lines_[i].Folded == folded) return lines_[i].Value;
  }
  return std::nullopt;
}

std::vector<std::string> ProfileFile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const size_t header = FindSection(Fold(Trim(section)));
  if (header == npos) return names;
  std::vector<std::string> seen;
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    const Line& line = lines_[i];
    if (line.Kind != LineKind::Entry) continue;
    if (std::find(seen.begin(), seen.end(), line.Folded) != seen.end()) continue;
    seen.push_back(line.Folded);
    // Folded has lost the upper case, so the name is cut from the line's text to return the file's
    // own spelling.
    const std::string_view body = Trim(line.Text);
    names.emplace_back(Trim(body.substr(0, body.find('='))));
  }
  return names;
}

bool ProfileFile::HasSection(std::string_view section) const {
  return FindSection(Fold(Trim(section))) != npos;
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  value = Trim(value);
  // Refused are texts that would not read back as written: a key "a=b" would return as key "a",
  // and a line break would start another line.
  if (section.empty() || key.empty() || BreaksLine(section) || BreaksLine(key) || BreaksLine(value) ||
      section.find(']') != npos || key.find('=') != npos || key.front() == ';' || key.front() == '[') {
    return false;
  }
  const std::string entryText = std::string(key) + "=" + std::string(value);

  size_t header = FindSection(Fold(section));
  if (header == npos) {
    // A blank line sets the new section off, unless the file is empty or already ends with one.
    if (!lines_.empty() && !Trim(lines_.back().Text).empty()) lines_.push_back(ParseLine(""));
    std::string header = "[";  // built by appending: GCC 12 warns wrongly on "[" + string
    header.append(section).append("]");
    lines_.push_back(ParseLine(header));
    lines_.push_back(ParseLine(entryText));
    return true;
  }
  const std::string folded = Fold(key);
  const size_t end = SectionEnd(header);
  // Starting at the header puts the first key of an empty section right below it. Otherwise a new
  // key follows the last entry, ahead of any comments or blank lines that close the section.
  size_t lastEntry = header;
  for (size_t i = header + 1; i < end; ++i) {
    Line& line = lines_[i];
    if (line.Kind != LineKind::Entry) continue;
    if (line.Folded == folded) {
      // Keep the key as the file spells it.
      const std::string_view body = Trim(line.Text);
      line.Text = std::string(Trim(body.substr(0, body.find('=')))) + "=" + std::string(value);
      line.Value = std::string(value);
      return true;
    }
    lastEntry = i;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), ParseLine(entryText));
  return true;
}

bool ProfileFile::DeleteSection(std::string_view section) {
  const std::string folded = Fold(Trim(section));
  bool found = false;
  // Erasing shifts the later lines, so the header is searched for again each round. Comments
  // inside the section go with it.
  for (size_t header = FindSection(folded); header != npos; header = FindSection(folded)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    found = true;
  }
  return found;
}

std::string ProfileFile::ToText() const {
  size_t size = 0;
  // The extra 1 is for the LF, which every line gets, including a last line that had none when
  // loaded.
  for (const Line& line : lines_) size += line.Text.size() + 1;
  std::string text;
  text.reserve(size);
  for (const Line& line : lines_) {
    text += line.Text;
    text += '\n';
  }
  return text;
}

bool ProfileFile::Save(FileSystem& fs, const std::string& path) const {
  if (refuseSave_) return false;
  std::unique_ptr<OutputFile> out = fs.Create(path, CreateMode::Atomic);
  if (!out) return false;
  if (!out->Write(ToText())) {
    // A failed write drops the new file instead of closing it, so incomplete text does not take
    // the place of the old profile.
    out->Discard();
    return false;
  }
  return out->Close();
}

}  // namespace vantorel
