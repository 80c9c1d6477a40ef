/*
 * Turns mountinfo text into MountEntry records and answers questions about a path from them.
 * Fields are split before they are decoded, because an escape can stand for the very blank that
 * separates fields. The path queries go through FindMountForPath, which relies on ParseMountInfo
 * keeping the order of the lines to choose between mounts on the same point. The mount table and
 * paths come from the caller, so results depend on the arguments alone.
 */
#include "platform/mount_table.h"

#include <charconv>

namespace vantorel {

namespace {

bool IsFieldSeparator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The fields are views into line and live only as long as its text. Runs of separators yield no
// empty fields, so indexes count real fields.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsFieldSeparator(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsFieldSeparator(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

bool ParseNumber(std::string_view text, unsigned& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // The whole text must be used up: "8" parses, while "8x" or a number too large for unsigned is
  // refused.
  return result.ec == std::errc() && result.ptr == end;
}

bool ParseDevice(std::string_view text, unsigned& major, unsigned& minor) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, colon), major) && ParseNumber(text.substr(colon + 1), minor);
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when prefix is the path itself or a leading run of its whole components.
bool IsComponentPrefix(std::string_view prefix, std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  if (prefix == "/") return true;
  if (path.substr(0, prefix.size()) != prefix) return false;
  // The match must end at a component boundary: "/mnt/a" covers "/mnt/a/b" but not "/mnt/ab".
  return path.size() == prefix.size() || path[prefix.size()] == '/';
}

}  // namespace

std::string DecodeOctalEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs a backslash and three octal digits within the text; anything shorter is
    // copied as it stands.
    const bool escape = text[i] == '\\' && i + 3 < text.size() && IsOctal(text[i + 1]) &&
                        IsOctal(text[i + 2]) && IsOctal(text[i + 3]);
    if (escape) {
      // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
      const int value = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
      out.push_back(static_cast<char>(value));
      // The loop's own ++i steps over the fourth character of the escape.
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string DecodeLabelName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const bool escape = text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
                        HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0;
    if (escape) {
      // "\x2F" gives 2 * 16 + 15 = 47, the character "/".
      out.push_back(static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3])));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);

    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    const std::vector<std::string_view> f = SplitFields(line);
    if (f.size() < 6) continue;
    // The number of optional fields varies from line to line, so the type and source can only be
    // found by looking for the "-" from index 6 on.
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 2 >= f.size()) continue;  // needs the type and the source after "-"
    MountEntry m;
    if (!ParseDevice(f[2], m.Major, m.Minor)) continue;
    m.Root = DecodeOctalEscapes(f[3]);
    m.MountPoint = DecodeOctalEscapes(f[4]);
    if (m.MountPoint.empty() || m.MountPoint[0] != '/') continue;
    m.FsType = DecodeOctalEscapes(f[dash + 1]);
    m.Source = DecodeOctalEscapes(f[dash + 2]);
    mounts.push_back(std::move(m));
  }
  return mounts;
}

// The result points into mounts, so it is valid only while that vector lives and is not changed.
const MountEntry* FindMountForPath(const std::vector<MountEntry>& mounts, std::string_view path) {
  const MountEntry* best = nullptr;
  for (const MountEntry& m : mounts) {
    // ">=": a later mount on the same point hides the earlier one.
    if (IsComponentPrefix(m.MountPoint, path) && (!best || m.MountPoint.size() >= best->MountPoint.size())) {
      best = &m;
    }
  }
  return best;
}

bool IsNetworkFsType(std::string_view fsType) {
  return fsType == "nfs" || fsType == "nfs4" || fsType == "cifs" || fsType == "smb3" ||
         fsType == "fuse.sshfs" || fsType == "9p";
}

bool IsTwoSecondTimeFsType(std::string_view fsType) {
  return fsType == "vfat" || fsType == "msdos" || fsType == "fat" || fsType == "umsdos" ||
         fsType == "fuse.fusefat";
}

bool HoldsTwoSecondTimes(const std::vector<MountEntry>& mounts, std::string_view path) {
  const MountEntry* m = FindMountForPath(mounts, path);
  return m && IsTwoSecondTimeFsType(m->FsType);
}

std::string NetworkFormOfPath(const std::vector<MountEntry>& mounts, std::string_view path) {
  const MountEntry* m = FindMountForPath(mounts, path);
  if (!m || !IsNetworkFsType(m->FsType) || m->Source.empty()) return std::string(path);

  // What follows the mount point, with the mounted directory of a bind mount in front.
  std::string rest =
      m->MountPoint == "/" ? std::string(path) : std::string(path.substr(m->MountPoint.size()));
  // A mount of "server:/export" on "/mnt" with Root "/sub" turns "/mnt/a" into rest "/sub/a", and
  // the result is "server:/export/sub/a".
  if (!m->Root.empty() && m->Root != "/") rest = m->Root + (rest.empty() || rest[0] == '/' ? "" : "/") + rest;

  std::string out = m->Source;
  // Only one slash may remain at the joint: "server:/" and "/a" give "server:/a".
  if (!out.empty() && out.back() == '/' && !rest.empty() && rest[0] == '/') out.pop_back();
  out += rest;
  return out;
}

}  // namespace vantorel
