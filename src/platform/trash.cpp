/*
 * Moves one file into the desktop trash by renaming it. Put walks from root to the file's folder
 * through open descriptors, lets TrashFor choose a trash on the file's own device, reserves a name
 * there by creating its info file, and then renames the file. That order matters: the info file is
 * complete and synced before the file moves, and a failure after its creation removes it again.
 * Failures pass through Fail, which keeps the text for LastError and returns the status.
 */
#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace vantorel {

namespace {

// Owns one descriptor and closes it at scope end. A negative value means none, so the result of a
// failed open can be wrapped first and tested afterwards.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  // Swapping hands the old descriptor to other, whose destructor closes it. In the walk of Put
  // this closes the parent folder once the child has replaced it.
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The added "/" flushes the last part. Empty parts and "." vanish, so "a//./b/" gives "a", "b";
// ".." is kept, which lets Put refuse it.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path + "/") {
    if (c != '/') {
      part += c;
    } else if (!part.empty()) {
      if (part != ".") parts.push_back(part);
      part.clear();
    }
  }
  return parts;
}

// path with runs of "/" made one and no "/" at its end (except the root itself).
std::string CollapsedSlashes(const std::string& path) {
  std::string out;
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// "/a/b" gives "/a"; "/a" and a name without any slash give "/", so repeated calls always end at
// the root.
std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The device of path, or of the nearest existing folder above it.
bool DeviceOf(std::string path, dev_t& device) {
  // Climbing lets a data folder that does not exist yet be judged by the device it would be
  // created on.
  for (;;) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      device = st.st_dev;
      return true;
    }
    if (path == "/" || path.empty()) return false;
    path = Parent(path);
  }
}

// The top of the mount that holds the folder dir (on device): the highest folder above
// it on the same device.
std::string TopDirectoryOf(std::string dir, dev_t device) {
  while (dir != "/") {
    const std::string up = Parent(dir);
    struct stat st;
    // With a mount at /mnt/usb, the folder /mnt/usb/a climbs to /mnt/usb and stops there, because
    // /mnt is on another device.
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
    dir = up;
  }
  return dir;
}

// Makes every missing folder of path (mode 0700 for the new ones).
bool MakeFolders(const std::string& path) {
  std::string made;
  for (const std::string& part : Components(path)) {
    made += "/" + part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  // mkdir also reports EEXIST for a plain file or a link, so the last component is checked here
  // without following it.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal before any byte was written is no failure; a short write continues from done.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

class DesktopTrash : public Trash {
 public:
  explicit DesktopTrash(TrashPlaces places) : places_(std::move(places)) {}

  TreeStatus Put(const std::string& root, const std::string& relative) override {
    std::vector<std::string> parts = Components(relative);
    if (parts.empty()) return Fail(EINVAL);
    // ".." would lead the walk out of root, so it is refused before anything is opened.
    for (const std::string& p : parts)
      if (p == "..") return Fail(EXDEV, TreeStatus::LinkOnPath);
    const std::string leaf = parts.back();
    parts.pop_back();

    Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return Fail(errno);
    for (const std::string& part : parts) {
      // Each step opens a single name relative to the folder already held, so O_NOFOLLOW covers
      // every component below root. Root itself may be reached through a link.
      Fd next(::openat(dir.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (next.Get() < 0)
        return Fail(errno, errno == ELOOP || errno == ENOTDIR ? TreeStatus::LinkOnPath : Status(errno));
      dir = std::move(next);
    }
    struct stat st;
    // The entry is examined without following it, so a link is trashed as a link, and st_dev is
    // the device the rename has to stay on.
    if (::fstatat(dir.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR);

    std::string folder = root;
    for (const std::string& part : parts) folder += "/" + part;
    folder = CollapsedSlashes(folder);
    // For a file directly in "/" the folder is dropped, giving "/leaf" and not "//leaf".
    const std::string original = (folder == "/" ? "" : folder) + "/" + leaf;

    const std::string trash = TrashFor(folder, st.st_dev);
    if (trash.empty()) return Fail(EXDEV);
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    if (!MakeFolders(files) || !MakeFolders(info)) return Fail(errno ? errno : EACCES);
    Fd filesDir(::open(files.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Fd infoDir(::open(info.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (filesDir.Get() < 0 || infoDir.Get() < 0) return Fail(errno);

    const std::string text =
        "[Trash Info]\nPath=" + TrashInfoPath(original) + "\nDeletionDate=" + DeletionDate() + "\n";
    // Tries the plain name, then suffixes 2 to 9999, and gives up with EEXIST.
    for (int n = 1; n < 10000; ++n) {
      const std::string name = n == 1 ? leaf : NameWithSuffix(leaf, n);
      const std::string infoName = name + ".trashinfo";
      // The info file is made first, exclusively: it reserves the name.
      Fd infoFile(::openat(infoDir.Get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      if (infoFile.Get() < 0) {
        if (errno == EEXIST) continue;
        return Fail(errno);
      }
      struct stat taken;
      // renameat would silently replace an existing file, so a name already present in "files"
      // must be detected first.
      if (::fstatat(filesDir.Get(), name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        // A file without its info file: leave it, take the next name.
        ::unlinkat(infoDir.Get(), infoName.c_str(), 0);
        continue;
      }
      if (!WriteAll(infoFile.Get(), text) || ::fsync(infoFile.Get()) != 0) {
        // Saved because unlinkat may overwrite errno.
        const int error = errno;
        ::unlinkat(infoDir.Get(), infoName.c_str(), 0);
        return Fail(error);
      }
      // Both sides are relative to the held descriptors, so the file leaves the very folder that
      // was walked, even if its path has been changed meanwhile.
      if (::renameat(dir.Get(), leaf.c_str(), filesDir.Get(), name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(infoDir.Get(), infoName.c_str(), 0);
        // Never copied across file systems: the file stays where it is.
        return Fail(error, error == EXDEV ? TreeStatus::CrossDevice : Status(error));
      }
      return TreeStatus::Ok;
    }
    return Fail(EEXIST);
  }

  std::string LastError() const override { return lastError_; }

 private:
  static TreeStatus Status(int error) { return error == ENOENT ? TreeStatus::Missing : TreeStatus::Failed; }

  TreeStatus Fail(int error, TreeStatus status) {
    lastError_ = std::strerror(error);
    return status;
  }
  TreeStatus Fail(int error) { return Fail(error, Status(error)); }

  // "report.txt" -> "report 2.txt"; a name without an extension gets the suffix at its end.
  static std::string NameWithSuffix(const std::string& name, int n) {
    const size_t dot = name.rfind('.');
    std::string suffix(1, ' ');
    suffix += std::to_string(n);
    // Only the last dot counts: "a.tar.gz" becomes "a.tar 2.gz". A leading dot starts no
    // extension, so ".profile" becomes ".profile 2".
    if (dot == std::string::npos || dot == 0) return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
  }

  // The home trash when the file is on its file system, else the trash at the top of
  // the file's mount; "" when there is none to use.
  std::string TrashFor(const std::string& folder, dev_t device) const {
    const std::string dataHome = !places_.DataHome.empty() ? places_.DataHome
                                 : !places_.Home.empty()   ? places_.Home + "/.local/share"
                                                           : std::string();
    // Devices are compared because a rename cannot cross file systems. If the home trash does not
    // qualify, a mount at /mnt/usb and user id 1000 give /mnt/usb/.Trash-1000.
    dev_t homeDevice = 0;
    if (!dataHome.empty() && DeviceOf(dataHome, homeDevice) && homeDevice == device)
      return dataHome + "/Trash";
    const std::string top = TopDirectoryOf(folder, device);
    return (top == "/" ? "" : top) + "/.Trash-" + std::to_string(places_.Uid);
  }

  TrashPlaces places_;
  // Holds the text of the latest failure; a successful Put does not clear it.
  std::string lastError_;
};

}  // namespace

TrashPlaces TrashPlacesFromEnvironment() {
  TrashPlaces places;
  // A relative value is ignored, which leaves DataHome empty and makes TrashFor fall back to Home.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') places.DataHome = data;
  if (const char* home = std::getenv("HOME")) places.Home = home;
  places.Uid = static_cast<unsigned>(::getuid());
  return places;
}

std::unique_ptr<Trash> CreateDesktopTrash(const TrashPlaces& places) {
  return std::make_unique<DesktopTrash>(places);
}

std::string TrashInfoPath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: a negative char would make c >> 4 index outside hex. A space
  // becomes %20, and a two-byte UTF-8 "é" becomes %C3%A9.
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace vantorel
