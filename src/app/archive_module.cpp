// The program's archive reader: loaded from vantorel-archive.so the first time an archive
// other than ZIP is read (archive_reader_entry.h), found as the desktop module is.
#include "app/module_paths.h"
#include "platform/install_paths.h"
#include "sources/archive_reader_entry.h"

namespace vantorel {

namespace {

inline constexpr const char* kArchiveModuleName = "vantorel-archive.so";

struct ArchiveModule {
  ArchiveModuleEntry Entry = nullptr;
  std::string Error;
};

const ArchiveModule& LoadArchiveModule(FileSystem& fs) {
  static const ArchiveModule module = [&fs] {
    ArchiveModule result;
    LoadableModule loaded = OpenFirstModule(
        fs, ModuleCandidates(ExecutablePath(), InstalledModuleFolder(), kArchiveModuleName), result.Error);
    if (!loaded.IsOpen()) return result;
    result.Entry = reinterpret_cast<ArchiveModuleEntry>(loaded.Symbol(kArchiveModuleEntryName));
    if (!result.Entry) result.Error = loaded.Error() + " (the module belongs to another build of Vantorel)";
    return result;
  }();
  return module;
}

ArchiveReadStatus ReadThroughModule(FileSystem& fs, const std::string& path,
                                    const ArchiveReadOptions& options, const ArchiveFileHandler& onFile) {
  ArchiveReadStatus status;
  LoadArchiveModule(fs).Entry(&fs, &path, &options, &onFile, &status);
  return status;
}

}  // namespace

ArchiveReaderFunction FindArchiveReader(FileSystem& fs, std::string& why) {
  const ArchiveModule& module = LoadArchiveModule(fs);
  if (!module.Entry) {
    why = "the archive part of Vantorel cannot be loaded : " + module.Error;
    return nullptr;
  }
  return &ReadThroughModule;
}

}  // namespace vantorel
