// The program's archive reader and entry opener: loaded from vantorel-archive.so the first
// time an archive other than ZIP is read or viewed (archive_reader_entry.h), found as the
// desktop module is.
#include "app/module_paths.h"
#include "platform/install_paths.h"
#include "sources/archive_reader_entry.h"

namespace vantorel {

namespace {

inline constexpr const char* kArchiveModuleName = "vantorel-archive.so";

struct ArchiveModule {
  ArchiveModuleEntry Entry = nullptr;
  ArchiveModuleOpenEntry OpenEntry = nullptr;
  std::string Error;
};

// The static is set by the first call, so that call's fs does the search and its outcome, failure
// included, is kept until the process ends: a module installed meanwhile is not picked up. C++
// makes other threads wait while one runs the initialiser.
const ArchiveModule& LoadArchiveModule(FileSystem& fs) {
  static const ArchiveModule module = [&fs] {
    ArchiveModule result;
    LoadableModule loaded = OpenFirstModule(
        fs, ModuleCandidates(ExecutablePath(), InstalledModuleFolder(), kArchiveModuleName), result.Error);
    if (!loaded.IsOpen()) return result;
    result.Entry = reinterpret_cast<ArchiveModuleEntry>(loaded.Symbol(kArchiveModuleEntryName));
    result.OpenEntry = reinterpret_cast<ArchiveModuleOpenEntry>(loaded.Symbol(kArchiveModuleOpenEntryName));
    // Both entries or neither: when one symbol is missing the other pointer is cleared too, so a
    // caller that tests just its own entry never gets half a module.
    if (!result.Entry || !result.OpenEntry) {
      result.Entry = nullptr;
      result.OpenEntry = nullptr;
      result.Error = loaded.Error() + " (the module belongs to another build of Vantorel)";
    }
    return result;
  }();
  return module;
}

// Calls Entry without a null test: this function is reached only through the pointer
// FindArchiveReader returns after making that test.
ArchiveReadStatus ReadThroughModule(FileSystem& fs, const std::string& path,
                                    const ArchiveReadOptions& options, const ArchiveFileHandler& onFile) {
  ArchiveReadStatus status;
  LoadArchiveModule(fs).Entry(&fs, &path, &options, &onFile, &status);
  return status;
}

// Relies on FindArchiveEntryOpener having tested OpenEntry. The stream starts null, so the caller
// gets null when the module sets nothing.
std::unique_ptr<ContentStream> OpenEntryThroughModule(FileSystem& fs, const std::string& path,
                                                      const ArchiveEntryWanted& wanted, std::string& error) {
  std::unique_ptr<ContentStream> stream;
  LoadArchiveModule(fs).OpenEntry(&fs, &path, &wanted, &stream, &error);
  return stream;
}

std::string CannotLoad(const ArchiveModule& module) {
  return "the archive part of Vantorel cannot be loaded : " + module.Error;
}

}  // namespace

// Writes why only on failure; on success it keeps whatever text the caller had in it.
ArchiveReaderFunction FindArchiveReader(FileSystem& fs, std::string& why) {
  const ArchiveModule& module = LoadArchiveModule(fs);
  if (!module.Entry) {
    why = CannotLoad(module);
    return nullptr;
  }
  return &ReadThroughModule;
}

ArchiveEntryOpener FindArchiveEntryOpener(FileSystem& fs, std::string& why) {
  const ArchiveModule& module = LoadArchiveModule(fs);
  if (!module.OpenEntry) {
    why = CannotLoad(module);
    return nullptr;
  }
  return &OpenEntryThroughModule;
}

}  // namespace vantorel
