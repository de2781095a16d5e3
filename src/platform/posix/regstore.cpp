#include "platform/posix/regstore.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>

#include "support/texttools.h"

namespace vantorel {
namespace {

constexpr std::string_view CurrentUserName = "HKEY_CURRENT_USER";
// Far beyond any settings file; keeps a runaway file from being slurped.
constexpr std::size_t MaxFileSize = 4 * 1024 * 1024;
// A live writer renames its temp file within moments; one this old was left
// by a writer that died.
constexpr std::chrono::minutes StaleTempAge{10};

// File times come from the kernel's coarse clock, a few milliseconds a tick.
int64_t CoarseNowNs() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return 0;
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// A file last changed in the tick that was current before it was read may
// change again in that tick without a new stamp, so its reading is not kept;
// any later change moves a time past the stamp's.
bool Settled(const TFileStamp& stamp, int64_t tickBeforeRead) {
  return stamp.ModifiedNs < tickBeforeRead && stamp.ChangedNs < tickBeforeRead;
}

}  // namespace

// Maps a key path to its file, dropping the leading "Software": with configHome "/home/u/.config",
// the path "Software\Foo\Bar" becomes "/home/u/.config/Foo/Bar.reg". A relative configHome is
// refused, as the result would depend on the working directory.
std::optional<std::string> KeyFile(const std::string& configHome, const std::string& path) {
  if (configHome.empty() || configHome.front() != '/') return std::nullopt;
  std::string_view rest = path;
  if (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
  const auto parts = Split(rest, '\\');
  if (parts.size() < 2 || !SameAsciiText(parts[0], "Software")) return std::nullopt;
  std::string file = configHome;
  if (file.back() != '/') file += '/';
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    // Each part becomes a folder or file name, so one that could climb out of configHome, add a
    // level or cut the path short at a NUL refuses the whole key.
    if (part.empty() || part == "." || part == ".." || part.find('/') != part.npos ||
        part.find('\0') != part.npos)
      return std::nullopt;
    file += part;
    file += i + 1 < parts.size() ? "/" : ".reg";
  }
  return file;
}

namespace {

struct TPlace {
  std::string File;
  std::string Folder;
  std::string Key;  // as in the section header
};

class TFileRegistry;

class TFileKey final : public IRegistryKey {
 public:
  TFileKey(TFileRegistry& owner, TPlace place, bool readOnly)
      : Owner(owner), Place(std::move(place)), ReadOnly(readOnly) {}
  std::optional<TRegValue> QueryValue(const std::string& name) override;
  bool SetValue(const std::string& name, const TRegValue& value) override;
  bool DeleteValue(const std::string& name) override;
  std::size_t SetValues(const std::vector<TNamedValue>& values) override;
  std::string FailureReason() const override { return Failure; }

 private:
  bool Change(const std::function<bool(TRegFile&)>& edit);
  TFileRegistry& Owner;
  TPlace Place;
  bool ReadOnly;
  std::string Failure;
};

class TFileRegistry final : public IRegistry {
 public:
  explicit TFileRegistry(TRegStoreOptions options) : Options(std::move(options)) {}

  bool KeyExists(TRootKey root, const std::string& path) override {
    auto place = Locate(root, path);
    if (!place) return false;
    std::optional<TRegFile> file;
    return Load(*place, file) == TReadStatus::Ok && file->HasKey(place->Key);
  }

  std::unique_ptr<IRegistryKey> OpenKey(TRootKey root, const std::string& path, bool create,
                                        bool readOnly) override {
    auto place = Locate(root, path);
    if (!place) return nullptr;
    std::optional<TRegFile> file;
    switch (Load(*place, file)) {
      case TReadStatus::Ok:
        if (!create && !file->HasKey(place->Key)) return nullptr;
        break;
      case TReadStatus::Missing:
        // The file and its folders are made by the first write, so that a
        // folder that cannot be written to is told with its reason then,
        // rather than every change being dropped without a word.
        if (!create || readOnly) return nullptr;
        break;
      default:
        return nullptr;
    }
    return std::make_unique<TFileKey>(*this, std::move(*place), readOnly);
  }

  // Missing leaves file empty; a damaged file is reported once. The file is
  // read afresh whenever it changed since the last read or write, so what
  // another program wrote meanwhile is kept; unchanged, it is parsed once
  // however many values a caller reads one by one.
  TReadStatus Load(const TPlace& place, std::optional<TRegFile>& file) {
    if (Cache && Cache->File == place.File && StampOf(place.File) == Cache->Stamp) {
      file = Cache->Parsed;
      return TReadStatus::Ok;
    }
    Cache.reset();
    // The first read of a run is the start-up's: what writers killed in
    // earlier runs left goes now, not only before our next write.
    if (Swept.insert(place.File).second) RemoveStaleTempFiles(place.File, StaleTempAge);
    std::string text;
    TFileStamp stamp;
    const int64_t tick = CoarseNowNs();
    auto status = ReadWholeFile(place.File, MaxFileSize, text, &stamp);
    const int readError = errno;
    TRegParseError error;
    switch (status) {
      case TReadStatus::Ok:
        file = TRegFile::Parse(text, &error);
        if (!file) {
          Complain(place.File, error);
          return TReadStatus::Failed;
        }
        for (const auto& problem : file->Skipped()) TellLine(place.File, problem);
        if (Settled(stamp, tick)) Cache = TCachedFile{place.File, stamp, *file};
        return status;
      case TReadStatus::TooLarge:
        Complain(place.File, {0, "larger than a settings file can be"});
        return status;
      case TReadStatus::NotRegular:
        Complain(place.File, {0, "not a regular file"});
        return status;
      case TReadStatus::Failed:
        // Unreadable, or a loop of symbolic links: as damaged as can be.
        Complain(place.File, {0, "it cannot be read: " + std::string(std::strerror(readError))});
        return status;
      default:
        return status;
    }
  }

  bool Save(const TPlace& place, const TRegFile& file, std::string& failure) {
    if (!MakeFolders(place.Folder, 0700, &failure)) return false;
    // A writer killed between its temp file and the rename leaves the temp
    // file behind; ours are swept before each write.
    RemoveStaleTempFiles(place.File, StaleTempAge);
    Cache.reset();
    return ReplaceFile(place.File, file.Text(), 0600, Options.BeforeReplace, &failure);
  }

  std::string TakeProblems() override {
    std::string text;
    for (const auto& problem : Problems) text += (text.empty() ? "" : "\n") + problem;
    Problems.clear();
    return text;
  }

 private:
  std::optional<TPlace> Locate(TRootKey root, const std::string& path) {
    if (root != TRootKey::CurrentUser) return std::nullopt;
    auto file = KeyFile(Options.ConfigHome, path);
    if (!file) return std::nullopt;
    // Drops one leading backslash just as KeyFile does, so "\Software\Foo" and "Software\Foo" name
    // the same section as well as the same file.
    std::string key = path.empty() || path.front() != '\\' ? path : path.substr(1);
    return TPlace{*file, file->substr(0, file->find_last_of('/')),
                  std::string(CurrentUserName) + "\\" + key};
  }

  // The whole file: nothing in it is used and nothing is written to it.
  void Complain(const std::string& fileName, const TRegParseError& error) {
    std::string line = "The settings file " + fileName;
    if (error.Line > 0) line += ", line " + std::to_string(error.Line) + ",";
    line += " cannot be used (" + error.Message +
            "), so the defaults hold and changes will not be saved; the file is left as it "
            "is. Correct the file, or delete it to start again with the defaults.";
    Tell(line);
  }

  // One line: the rest of the file is used, and choosing the option from the
  // menu writes the value anew in the line's place.
  void TellLine(const std::string& fileName, const TRegParseError& error) {
    const std::string where =
        "The settings file " + fileName + ", line " + std::to_string(error.Line);
    if (error.Skipped)
      Tell(where + ", cannot be read (" + error.Message +
           "), so its setting has its default. Correct or delete that line, or choose the "
           "option from the menu again, which replaces it.");
    else
      Tell(where + ": " + error.Message +
           ". Correct that line, or choose the option from the menu again, which replaces it.");
  }

  // Each problem once per run, however often the file is read.
  void Tell(const std::string& line) {
    if (!Reported.insert(line).second) return;
    Problems.push_back(line);
    if (Options.Report) {
      Options.Report(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }

  // The last file read or written, as parsed, and the stamp it had then.
  struct TCachedFile {
    std::string File;
    TFileStamp Stamp;
    TRegFile Parsed;
  };

  TRegStoreOptions Options;
  std::optional<TCachedFile> Cache;
  std::set<std::string> Reported;
  std::set<std::string> Swept;        // files whose stale temp files went this run
  std::vector<std::string> Problems;  // not yet taken by the start-up
};

// Each operation starts from the file as it is now (Load), so what another
// program wrote to it meanwhile is kept.
std::optional<TRegValue> TFileKey::QueryValue(const std::string& name) {
  std::optional<TRegFile> file;
  if (Owner.Load(Place, file) != TReadStatus::Ok) return std::nullopt;
  return file->Query(Place.Key, name);
}

bool TFileKey::Change(const std::function<bool(TRegFile&)>& edit) {
  Failure.clear();
  if (ReadOnly) return false;
  std::optional<TRegFile> file;
  auto status = Owner.Load(Place, file);
  if (status == TReadStatus::Missing) {
    file = TRegFile::Parse("");
  } else if (status != TReadStatus::Ok) {
    // Its problem itself was told when it was read.
    Failure = "the settings file '" + Place.File + "' cannot be used";
    return false;
  }
  return edit(*file) && Owner.Save(Place, *file, Failure);
}

bool TFileKey::SetValue(const std::string& name, const TRegValue& value) {
  return Change([&](TRegFile& file) { return file.Set(Place.Key, name, value); });
}

// A set saved at once is the user's choice from the menu: it replaces the
// lines of those values that could not be read, so they are not told again.
// A single value (a default written at the start) leaves such a line for
// the user to see and mend.
std::size_t TFileKey::SetValues(const std::vector<TNamedValue>& values) {
  const bool stored = Change([&](TRegFile& file) {
    for (const auto& value : values)
      if (!file.Set(Place.Key, value.Name, value.Value, true)) return false;
    return true;
  });
  return stored ? values.size() : 0;
}

bool TFileKey::DeleteValue(const std::string& name) {
  return Change([&](TRegFile& file) { return file.Remove(Place.Key, name); });
}

}  // namespace

std::unique_ptr<IRegistry> CreateUserRegistry(TRegStoreOptions options) {
  return std::make_unique<TFileRegistry>(std::move(options));
}

std::unique_ptr<IRegistry> CreateUserRegistry(const std::string& configHome) {
  TRegStoreOptions options;
  options.ConfigHome = configHome;
  return CreateUserRegistry(std::move(options));
}

}  // namespace vantorel
