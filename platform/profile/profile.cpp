// The profile facility: profiles are read whole at open, kept in memory,
// and written back at close, atomically, when something changed.

#include "platform/api/pmshapi.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/profile_testing.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::profile {
namespace {

using testing::SaveStep;

struct OpenProfile {
    std::string path;
    Profile contents;
    bool changed = false; // a write stored a value that differs from the one read
};

struct SaveFault {
    SaveStep step = SaveStep::none;
    std::size_t written = 0;
};

// The open profiles. Handles are never given out twice, so a stale one
// finds nothing; they start where no other kind of handle does.
struct Registry {
    std::mutex lock;
    std::map<HINI, std::unique_ptr<OpenProfile>> open;
    HINI next = 0x00050001;
    SaveFault fault;
};

Registry &registry() {
    static Registry instance;
    return instance;
}

OpenProfile *findOpen(Registry &profiles, HINI handle) {
    const auto found = profiles.open.find(handle);
    return found == profiles.open.end() ? nullptr : found->second.get();
}

// ------------------------------------------------------------ files

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { close(); }

    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }
    int close() { return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1)); }

  private:
    int fd_;
};

// Where a profile lives, and for a name without a directory part the
// configuration folder, which may have to be made.
struct Location {
    std::string path;
    std::string folder;
};

bool isAbsolute(const char *path) {
    return path != nullptr && path[0] == '/';
}

std::optional<Location> locate(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    if (name.find('/') != std::string_view::npos) {
        return Location{std::string(name), {}};
    }
    // As the XDG base directory rules say, an empty or relative
    // XDG_CONFIG_HOME counts as unset; a relative HOME is no home.
    std::string folder;
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); isAbsolute(config)) {
        folder = config;
    } else if (const char *home = std::getenv("HOME"); isAbsolute(home)) {
        folder = std::string(home) + "/.config";
    } else {
        return std::nullopt;
    }
    return Location{folder + '/' + std::string(name), folder};
}

// Makes folder and the folders above it that are missing, each 0700,
// adding each one made to `made` so that a failure can take them away.
bool makeFolder(const std::string &folder, std::vector<std::string> &made) {
    const auto makeOne = [&] {
        if (::mkdir(folder.c_str(), 0700) != 0) {
            return errno == EEXIST;
        }
        made.push_back(folder);
        return ::chmod(folder.c_str(), 0700) == 0; // exact, whatever the umask
    };
    if (makeOne()) {
        return true;
    }
    if (errno != ENOENT) {
        return false;
    }
    const std::size_t end = folder.find_last_not_of('/');
    const std::size_t slash = end == std::string::npos ? end : folder.rfind('/', end);
    if (slash == std::string::npos || slash == 0) {
        return false; // the root, or no parent to make
    }
    return makeFolder(folder.substr(0, slash), made) && makeOne();
}

void removeFolders(const std::vector<std::string> &made) {
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
        ::rmdir(folder->c_str());
    }
}

enum class ReadResult { read, missing, failed };

ReadResult readFile(const std::string &path, std::string &text) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below like everything else that is not a regular file.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file) {
        return errno == ENOENT ? ReadResult::missing : ReadResult::failed;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uintmax_t>(status.st_size) > maxFileSize) {
        return ReadResult::failed;
    }
    text.clear();
    text.reserve(static_cast<std::size_t>(status.st_size));
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0 ? ReadResult::read : ReadResult::failed;
        }
        text.append(chunk, static_cast<std::size_t>(got));
        if (text.size() > maxFileSize) { // it grew since the fstat
            return ReadResult::failed;
        }
    }
}

enum class CreateResult { made, exists, failed };

CreateResult createEmptyFile(const std::string &path) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600));
    if (!file) {
        return errno == EEXIST ? CreateResult::exists : CreateResult::failed;
    }
    if (::fchmod(file.get(), 0600) != 0) { // exact, whatever the umask
        ::unlink(path.c_str());
        return CreateResult::failed;
    }
    return CreateResult::made;
}

bool writeAll(int fd, std::string_view bytes, const SaveFault &fault) {
    if (fault.step == SaveStep::write) {
        bytes = bytes.substr(0, std::min(fault.written, bytes.size()));
    }
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return fault.step != SaveStep::write;
}

bool syncFolder(const std::string &folder) {
    Descriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return handle && ::fsync(handle.get()) == 0;
}

// Replaces the file at path with text: a new file beside it, written in
// full and flushed, then renamed over it, so that a crash at any moment
// leaves the old file or the new one. On failure before the rename the new
// file is removed and the old one is untouched. A symbolic link at path is
// replaced, not followed.
bool replaceFile(const std::string &path, std::string_view text, const SaveFault &fault) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Hidden and unique; the base name is cut so that the temporary name
    // stays within the longest name a folder takes.
    std::string temporary =
        path.substr(0, path.size() - base.size()) + '.' + base.substr(0, 200) + ".XXXXXX";
    if (fault.step == SaveStep::createTemporary) {
        return false;
    }
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file) {
        return false;
    }
    const bool replaced = ::fchmod(file.get(), 0600) == 0 && writeAll(file.get(), text, fault) &&
                          fault.step != SaveStep::flush && ::fsync(file.get()) == 0 &&
                          file.close() == 0 && fault.step != SaveStep::rename &&
                          ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!replaced) {
        file.close();
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself lasts only once the folder is on disk.
    return fault.step != SaveStep::syncFolder && syncFolder(folder);
}

// ------------------------------------------------------------ values

BOOL storeValue(HINI handle, PCSZ app, PCSZ key, std::string_view value) {
    Registry &profiles = registry();
    const std::lock_guard guard(profiles.lock);
    OpenProfile *profile = findOpen(profiles, handle);
    if (profile == nullptr) {
        return FALSE;
    }
    // The limit keeps the file within what the next open reads.
    switch (profile->contents.set(app, key, value, maxFileSize)) {
    case Profile::SetResult::changed:
        profile->changed = true;
        return TRUE;
    case Profile::SetResult::unchanged:
        return TRUE;
    case Profile::SetResult::refused:
        break;
    }
    return FALSE;
}

} // namespace

void testing::failNextSave(SaveStep step, std::size_t written) {
    Registry &profiles = registry();
    const std::lock_guard guard(profiles.lock);
    profiles.fault = {step, written};
}

} // namespace platform::profile

using namespace platform::profile;

HINI PrfOpenProfile(HAB hab, PCSZ fileName) {
    if (hab == NULLHANDLE || fileName == nullptr) {
        return NULLHANDLE;
    }
    const std::optional<Location> location = locate(fileName);
    if (!location) {
        return NULLHANDLE;
    }

    std::string text;
    ReadResult read = readFile(location->path, text);
    if (read == ReadResult::missing) {
        std::vector<std::string> made;
        const bool haveFolder = location->folder.empty() || makeFolder(location->folder, made);
        const CreateResult created =
            haveFolder ? createEmptyFile(location->path) : CreateResult::failed;
        if (created == CreateResult::failed) {
            removeFolders(made); // nothing on disk changes
            return NULLHANDLE;
        }
        // Someone else made it since: read theirs, once.
        read = created == CreateResult::made ? ReadResult::read : readFile(location->path, text);
    }
    if (read != ReadResult::read) {
        return NULLHANDLE;
    }

    auto profile = std::make_unique<OpenProfile>();
    profile->path = location->path;
    profile->contents = parseProfile(text);

    Registry &profiles = registry();
    const std::lock_guard guard(profiles.lock);
    if (profiles.next == NULLHANDLE) { // every handle has been used
        return NULLHANDLE;
    }
    const HINI handle = profiles.next++;
    profiles.open.emplace(handle, std::move(profile));
    return handle;
}

BOOL PrfCloseProfile(HINI handle) {
    std::unique_ptr<OpenProfile> profile;
    SaveFault fault;
    {
        Registry &profiles = registry();
        const std::lock_guard guard(profiles.lock);
        const auto found = profiles.open.find(handle);
        if (found == profiles.open.end()) {
            return FALSE;
        }
        profile = std::move(found->second);
        profiles.open.erase(found);
        if (!profile->changed) {
            return TRUE;
        }
        fault = std::exchange(profiles.fault, {});
    }
    return replaceFile(profile->path, formatProfile(profile->contents), fault) ? TRUE : FALSE;
}

BOOL PrfQueryProfileData(HINI handle, PCSZ app, PCSZ key, PVOID buffer, PULONG size) {
    if (app == nullptr || key == nullptr || buffer == nullptr || size == nullptr) {
        return FALSE;
    }
    Registry &profiles = registry();
    const std::lock_guard guard(profiles.lock);
    const OpenProfile *profile = findOpen(profiles, handle);
    const Bytes *value = profile == nullptr ? nullptr : profile->contents.find(app, key);
    if (value == nullptr || value->size() > *size) {
        return FALSE;
    }
    std::memcpy(buffer, value->data(), value->size());
    *size = static_cast<ULONG>(value->size());
    return TRUE;
}

BOOL PrfQueryProfileSize(HINI handle, PCSZ app, PCSZ key, PULONG size) {
    if (app == nullptr || key == nullptr || size == nullptr) {
        return FALSE;
    }
    Registry &profiles = registry();
    const std::lock_guard guard(profiles.lock);
    const OpenProfile *profile = findOpen(profiles, handle);
    if (profile == nullptr) {
        return FALSE;
    }
    const Bytes *value = profile->contents.find(app, key);
    *size = value == nullptr ? 0 : static_cast<ULONG>(value->size());
    return value == nullptr ? FALSE : TRUE;
}

ULONG PrfQueryProfileString(HINI handle, PCSZ app, PCSZ key, PCSZ defaultText, PVOID buffer,
                            ULONG size) {
    if (app == nullptr || key == nullptr || buffer == nullptr) {
        return 0;
    }
    Registry &profiles = registry();
    const std::lock_guard guard(profiles.lock);
    const OpenProfile *profile = findOpen(profiles, handle);
    if (profile == nullptr) {
        return 0;
    }
    std::string_view text;
    if (const Bytes *value = profile->contents.find(app, key); value != nullptr) {
        text = std::string_view(*value).substr(0, value->find('\0'));
    } else if (defaultText != nullptr) {
        text = defaultText;
    } else {
        return 0;
    }
    if (size == 0) {
        return 0;
    }
    const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), copied);
    static_cast<char *>(buffer)[copied] = '\0';
    return static_cast<ULONG>(copied + 1);
}

BOOL PrfWriteProfileData(HINI handle, PCSZ app, PCSZ key, const void *data, ULONG size) {
    if (app == nullptr || key == nullptr || data == nullptr || size > maxFileSize) {
        return FALSE;
    }
    return storeValue(handle, app, key, std::string_view(static_cast<const char *>(data), size));
}

BOOL PrfWriteProfileString(HINI handle, PCSZ app, PCSZ key, PCSZ text) {
    if (app == nullptr || key == nullptr || text == nullptr) {
        return FALSE;
    }
    // A text is stored with its terminator.
    return storeValue(handle, app, key, std::string_view(text, std::strlen(text) + 1));
}
