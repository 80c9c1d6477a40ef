// A private-profile (INI) file held in memory: sections of "key=value" lines, read with
// the Windows profile rules (section and key names match regardless of letter case, the
// first matching section and the first matching key win, names and values are trimmed)
// and written back through a temporary file and a rename, so a crash never leaves a
// half-written file. Lines the reader does not understand (comments, garbage) are kept
// as they are when the file is written again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace vantorel {

enum class ProfileLoad : uint8_t {
  Loaded,      // the file was read
  Missing,     // there is no such file: the profile starts empty
  Unreadable,  // the file exists but cannot be read (or is far too big): empty, and Save refuses
};

class ProfileFile {
 public:
  // Files larger than this are not profiles; they are refused rather than read.
  static constexpr int64_t kMaxFileSize = 64 * 1024 * 1024;

  // Replaces the contents with the file at path.
  ProfileLoad Load(FileSystem& fs, const std::string& path);
  // Replaces the contents with text (lines end with LF or CR LF).
  void LoadText(std::string_view text);

  // The trimmed value of key in section, or nothing when the section or key is absent.
  std::optional<std::string> GetString(std::string_view section, std::string_view key) const;
  // The key names of section in file order, each once (as first written).
  std::vector<std::string> KeyNames(std::string_view section) const;
  bool HasSection(std::string_view section) const;

  // Sets key in section, replacing the first matching key or adding it at the end of the
  // section (the section is added at the end of the file when absent). False, and nothing
  // changes, when a name or the value would break the file's line structure (a line break
  // or NUL anywhere, "=" in the key, "]" in the section name, an empty name).
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Removes every section of that name with all its lines. False when there was none.
  bool DeleteSection(std::string_view section);

  // Writes the whole file atomically. False when it cannot be written, or when the file
  // this profile was loaded from existed but could not be read (writing would lose it).
  bool Save(FileSystem& fs, const std::string& path) const;
  std::string ToText() const;

 private:
  enum class LineKind : uint8_t { Other, Section, Entry };
  struct Line {
    LineKind Kind = LineKind::Other;
    std::string Text;    // the line as it is written to the file
    std::string Folded;  // section name or key in lower case, for matching
    std::string Value;   // trimmed value of an entry
  };

  static Line ParseLine(std::string_view text);
  // Index of the first section header of that name, or npos.
  size_t FindSection(const std::string& folded) const;
  // One past the last line of the section whose header is at index header.
  size_t SectionEnd(size_t header) const;

  std::vector<Line> lines_;
  bool refuseSave_ = false;
};

}  // namespace vantorel
