// The profile facility: profiles are read whole at open, kept in memory,
// and written back at close, atomically, when something changed: the keys
// that changed go into the file as it is then, so that the changes that
// another run saved meanwhile stay.

#include "platform/api/pmshapi.h"

#include "base/handle_table.h"
#include "base/write_all.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/system_calls.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::profile {
namespace {

// open with its mode always given (it reads it only when it creates).
int open_file(const char *path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

} // namespace

constexpr SystemCalls systemOwnCalls{open_file, ::write, ::fsync, ::rename, ::flock, ::fchown};
constinit SystemCalls systemCalls = systemOwnCalls;

namespace {

struct OpenProfile {
    std::string path;
    Profile read;          // as the open read it
    Profile contents;      // with the writes since: what the queries give
    bool readOnly = false; // opened for reading: writes fail, close writes nothing
};

// The open profiles; their handles start where no other kind of handle does.
struct Registry {
    std::mutex lock;
    base::HandleTable<HINI, OpenProfile> open{0x00050001};
};

Registry &registry() {
    static Registry instance;
    return instance;
}

// ------------------------------------------------------------ files

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { close(); }

    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }
    int close() { return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1)); }

  private:
    int fd_;
};

std::string describe_error(int error) {
    char buffer[256];
    return ::strerror_r(error, buffer, sizeof buffer);
}

// The folder part of a path that has one ("/" for a file in the root),
// and the name after it.
std::string folder_of(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string &path) {
    return path.substr(path.rfind('/') + 1);
}

bool same_file(int fd, const std::string &path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Where a profile lives, and for a name without a directory part the
// configuration folder, which may have to be made.
struct Location {
    std::string path;
    std::string folder;
};

bool is_absolute(const char *path) {
    return path != nullptr && path[0] == '/';
}

// A name that can stand for a file: not empty, not "." or "..".
bool is_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != "..";
}

// Where the profile of a file name lives; null when it has no directory
// part and there is no configuration folder to put it in.
std::optional<Location> locate(std::string_view name) {
    if (name.find('/') != std::string_view::npos) {
        return Location{std::string(name), {}};
    }
    // As the XDG base directory rules say, an empty or relative
    // XDG_CONFIG_HOME counts as unset; a relative HOME is no home.
    std::string folder;
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); is_absolute(config)) {
        folder = config;
    } else if (const char *home = std::getenv("HOME"); is_absolute(home)) {
        folder = std::string(home) + "/.config";
    } else {
        return std::nullopt;
    }
    return Location{folder + '/' + std::string(name), folder};
}

// The file that path names once the symbolic links it leads through are
// followed, each relative one from its own folder, so that a save replaces
// the final target and the links stay. Null, with errno, when the links
// cannot be read or loop.
std::optional<std::string> follow_links(std::string path) {
    for (int links = 0; links <= 40; ++links) { // the kernel's own limit
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                return path; // not there (any more): made where the links lead
            }
            return std::nullopt;
        }
        if (!S_ISLNK(status.st_mode)) {
            return path;
        }
        char target[4096];
        const ssize_t size = ::readlink(path.c_str(), target, sizeof target);
        if (size < 0 || static_cast<std::size_t>(size) == sizeof target) {
            errno = size < 0 ? errno : ENAMETOOLONG;
            return std::nullopt;
        }
        std::string next(target, static_cast<std::size_t>(size));
        path = next.starts_with('/') ? next : folder_of(path) + '/' + next;
    }
    errno = ELOOP;
    return std::nullopt;
}

// Why a file or folder must be left as it is, or an empty text. The user's
// protection counts as well as what access() says: an entry without any
// write permission bit is read-only even for root, whom access() lets
// through.
std::string protection(const std::string &path, const char *kind) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? std::string() : describe_error(errno);
    }
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return std::string("the ") + kind + " is read-only";
    }
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return describe_error(errno);
    }
    return {};
}

// Makes folder and the folders above it that are missing, each 0700, in
// folders the user has not protected, adding each one made to `made` so
// that a failure can take them away. On failure, why says why.
bool make_folder(const std::string &folder, std::vector<std::string> &made, std::string &why) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        why = S_ISDIR(status.st_mode) ? std::string() : describe_error(ENOTDIR);
        return why.empty();
    }
    const std::size_t end = folder.find_last_not_of('/');
    const std::size_t slash = end == std::string::npos ? end : folder.rfind('/', end);
    if (errno != ENOENT || slash == std::string::npos) {
        why = describe_error(errno);
        return false;
    }
    const std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
    if (!make_folder(parent, made, why)) {
        return false;
    }
    if (why = protection(parent, "folder"); !why.empty()) {
        return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0) {
        why = errno == EEXIST ? std::string() : describe_error(errno);
        return why.empty();
    }
    made.push_back(folder);
    if (::chmod(folder.c_str(), 0700) != 0) { // exact, whatever the umask
        why = describe_error(errno);
        return false;
    }
    return true;
}

void remove_folders(const std::vector<std::string> &made) {
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
        ::rmdir(folder->c_str());
    }
}

enum class ReadResult { read, missing, failed };

const char *const tooLarge = "it is larger than 1 MiB";

// Reads the whole of the file open as fd, a regular file of at most
// maxFileSize bytes. On failure, why says why.
ReadResult read_all(int fd, std::string &text, std::string &why) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        why = describe_error(errno);
        return ReadResult::failed;
    }
    if (!S_ISREG(status.st_mode)) {
        why = S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a regular file";
        return ReadResult::failed;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxFileSize) {
        why = tooLarge;
        return ReadResult::failed;
    }
    text.clear();
    text.reserve(static_cast<std::size_t>(status.st_size));
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            why = got == 0 ? std::string() : describe_error(errno);
            return got == 0 ? ReadResult::read : ReadResult::failed;
        }
        text.append(chunk, static_cast<std::size_t>(got));
        if (text.size() > maxFileSize) { // it grew since the fstat
            why = tooLarge;
            return ReadResult::failed;
        }
    }
}

// O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused like
// everything else that is not a regular file.
int open_for_reading(const std::string &path) {
    return systemCalls.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
}

ReadResult read_file(const std::string &path, std::string &text, std::string &why) {
    Descriptor file(open_for_reading(path));
    if (!file) {
        const int error = errno;
        why = describe_error(error);
        return error == ENOENT ? ReadResult::missing : ReadResult::failed;
    }
    return read_all(file.get(), text, why);
}

enum class CreateResult { made, exists, failed };

CreateResult create_empty_file(const std::string &path, std::string &why) {
    if (why = protection(folder_of(path), "folder"); !why.empty()) {
        return CreateResult::failed;
    }
    Descriptor file(
        systemCalls.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600));
    if (!file) {
        const int error = errno;
        why = describe_error(error);
        return error == EEXIST ? CreateResult::exists : CreateResult::failed;
    }
    if (::fchmod(file.get(), 0600) != 0) { // exact, whatever the umask
        why = describe_error(errno);
        ::unlink(path.c_str());
        return CreateResult::failed;
    }
    return CreateResult::made;
}

// ------------------------------------------------------------ new files

// A save writes the new text to a file of its own beside the old one, named
// from it (hidden, and cut so that the name stays within the longest a
// folder takes) and the first of a few numbers that no other file has. It
// holds the file locked from before it is written until after it is
// renamed, so that such a file which nobody holds locked is one that a
// killed save left behind, and the next open removes it. A fixed set of
// names lets that clean-up look for them without listing the folder.
constexpr int temporarySlots = 8; // saves of one profile at the same moment

std::string temporary_name(const std::string &folder, const std::string &name, int slot) {
    return folder + "/." + name.substr(0, 200) + ".new" + std::to_string(slot);
}

// Makes the new file in folder, 0600, and locks it. Another process's
// clean-up may remove it in the moment before the lock: then the next name
// is taken. On a file system without locks it is used unlocked.
Descriptor create_temporary(const std::string &folder, const std::string &name,
                            std::string &temporary) {
    for (int slot = 0; slot < temporarySlots; ++slot) {
        temporary = temporary_name(folder, name, slot);
        Descriptor file(
            systemCalls.open(temporary.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (!file && errno == EEXIST) {
            continue; // another save's
        }
        if (!file || ::fchmod(file.get(), 0600) != 0) { // exact, whatever the umask
            const int error = errno;
            if (file) {
                ::unlink(temporary.c_str());
            }
            errno = error;
            return Descriptor(-1);
        }
        if (systemCalls.flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) {
                return file;
            }
        } else if (same_file(file.get(), temporary)) {
            return file;
        }
        // A clean-up holds it or has removed it; it removes what it holds.
    }
    errno = EAGAIN;
    return Descriptor(-1);
}

// Removes the new files that killed saves of the profile at path left beside
// its final target: with no other name, which no live save holds locked,
// and as a save makes them: ours and 0600, or already given the owner and
// the mode of the profile's file. Nothing in a protected folder.
void remove_leftovers(const std::string &path) {
    const std::optional<std::string> target = follow_links(path);
    if (!target) {
        return;
    }
    const std::string folder = folder_of(*target);
    if (!protection(folder, "folder").empty()) {
        return;
    }
    struct stat profile {};
    const bool have_profile = ::stat(target->c_str(), &profile) == 0 && S_ISREG(profile.st_mode);
    const auto made_by_a_save = [&](const struct stat &status) {
        const mode_t mode = status.st_mode & 07777;
        return (status.st_uid == ::geteuid() ||
                (have_profile && status.st_uid == profile.st_uid)) &&
               (mode == 0600 || (have_profile && mode == (profile.st_mode & 07777)));
    };
    for (int slot = 0; slot < temporarySlots; ++slot) {
        const std::string leftover = temporary_name(folder, name_of(*target), slot);
        struct stat status {};
        if (::lstat(leftover.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            continue;
        }
        Descriptor file(
            systemCalls.open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
        if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_nlink != 1 || !made_by_a_save(status) ||
            systemCalls.flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        // Locked by us, and still under that name: no save can rename it.
        if (same_file(file.get(), leftover)) {
            ::unlink(leftover.c_str());
        }
    }
}

bool sync_folder(const std::string &folder) {
    Descriptor handle(systemCalls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    return handle && systemCalls.fsync(handle.get()) == 0;
}

// The file that a save replaces, held open and locked, and what it holds.
// No file when there is none (any more): the save makes it.
struct Current {
    Descriptor file{-1};
    std::string text;
};

// How long a save waits for another save of the same profile to end: far
// longer than a save takes, short enough for a stopped one (a process
// suspended in its save) not to hold up the next.
constexpr std::chrono::milliseconds lockPatience{2000};

// Opens the file at target and locks it, so that saves of one profile
// follow one another and each merges its changes into what the one before
// left: a save that finds the file replaced once it holds the lock locks
// the new one. On a file system without locks, or past lockPatience, it
// goes on unlocked. Gives why the file cannot be read, or an empty text.
std::string lock_current(const std::string &target, Current &current) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point give_up = Clock::now() + lockPatience;
    for (;;) {
        Descriptor file(open_for_reading(target));
        if (!file) {
            current.text.clear();
            return errno == ENOENT ? std::string() : describe_error(errno);
        }
        const bool locked = systemCalls.flock(file.get(), LOCK_EX | LOCK_NB) == 0;
        const bool waiting = locked ? !same_file(file.get(), target) : errno == EWOULDBLOCK;
        if (waiting && Clock::now() < give_up) {
            if (!locked) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            continue;
        }
        std::string why;
        if (read_all(file.get(), current.text, why) != ReadResult::read) {
            return why;
        }
        current.file = std::move(file);
        return {};
    }
}

// Gives the new file the owner, group and mode of the file it replaces
// (as root, a user's file stays the user's). Gives why it cannot, or an
// empty text: then the old file stays, rather than pass to its saver.
std::string keep_owner(int fd, const struct stat &old) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
        return describe_error(errno);
    }
    const uid_t owner = made.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
    const gid_t group = made.st_gid == old.st_gid ? static_cast<gid_t>(-1) : old.st_gid;
    if ((owner != static_cast<uid_t>(-1) || group != static_cast<gid_t>(-1)) &&
        systemCalls.fchown(fd, owner, group) != 0) {
        return "cannot keep its owner and group: " + describe_error(errno);
    }
    // After the fchown, which clears the set-ID bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        return describe_error(errno);
    }
    return {};
}

// Replaces the file target (a final target, not a link) in folder with
// text: a new file beside it, given the old one's owner, group and mode,
// written in full and flushed, then renamed over it, so that a crash at
// any moment leaves the old file or the new one. A file that has other
// hard links is replaced all the same: they keep the old text, and the
// profile keeps its promise of a whole file. On any failure before the
// rename the new file is removed and the old one is untouched. Gives why
// it failed, or an empty text.
std::string replace_file(const std::string &target, const std::string &folder,
                         std::string_view text, const Current &current) {
    struct stat old {};
    if (current.file && ::fstat(current.file.get(), &old) != 0) {
        return describe_error(errno);
    }
    std::string temporary;
    Descriptor file = create_temporary(folder, name_of(target), temporary);
    if (!file) {
        return describe_error(errno);
    }
    const auto remove_new_file = [&] {
        if (same_file(file.get(), temporary)) {
            ::unlink(temporary.c_str());
        }
    };
    if (current.file) {
        if (std::string why = keep_owner(file.get(), old); !why.empty()) {
            remove_new_file();
            return why;
        }
    }
    // Closed only after the rename: the lock guards the new file till then.
    if (!base::write_all(file.get(), text, systemCalls.write) ||
        systemCalls.fsync(file.get()) != 0 ||
        systemCalls.rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        remove_new_file();
        return describe_error(error);
    }
    file.close();
    // The rename itself lasts only once the folder is on disk.
    if (!sync_folder(folder)) {
        return describe_error(errno);
    }
    return {};
}

// Keys with their values, each with its application.
using Changes = std::vector<std::pair<const Application *, const Entry *>>;

// The keys whose values a run changed: those of contents that read, the
// profile as the run opened it, does not hold with the same value.
Changes changes_of(const OpenProfile &profile) {
    Changes changes;
    for (const Application &application : profile.contents.applications()) {
        for (const Entry &entry : application.entries) {
            const Bytes *before = profile.read.find(application.name, entry.key);
            if (before == nullptr || *before != entry.value) {
                changes.emplace_back(&application, &entry);
            }
        }
    }
    return changes;
}

// Saves the changes of a run into the profile as it is on disk now, under
// the lock of the file: a key that the run wrote with the value it read
// keeps what the file holds now, another run's change perhaps; every other
// line stays as it is. Nothing is written when the file already holds the
// changes. A protected file or folder is left alone. Gives why the save
// failed, or an empty text.
std::string save_changes(const OpenProfile &profile, const Changes &changes) {
    const std::optional<std::string> target = follow_links(profile.path);
    if (!target) {
        return describe_error(errno);
    }
    const std::string folder = folder_of(*target);
    if (std::string why = protection(*target, "file"); !why.empty()) {
        return why;
    }
    if (std::string why = protection(folder, "folder"); !why.empty()) {
        return why;
    }
    Current current;
    if (std::string why = lock_current(*target, current); !why.empty()) {
        return why;
    }
    Profile merged = parse_profile(current.text);
    bool changed = false;
    for (const auto &[application, entry] : changes) {
        switch (merged.set(application->name, entry->key, entry->value, maxFileSize)) {
        case Profile::SetResult::changed:
            changed = true;
            break;
        case Profile::SetResult::unchanged:
            break;
        case Profile::SetResult::refused:
            return "it would grow larger than 1 MiB";
        }
    }
    return changed ? replace_file(*target, folder, format_profile(merged), current) : std::string();
}

// A path as a line on standard error shows it: control bytes escaped, so
// that the line stays one line.
std::string shown_path(const std::string &path) {
    std::string shown;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            constexpr char digits[] = "0123456789abcdef";
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 0xf];
        } else {
            shown += c;
        }
    }
    return shown;
}

// One line on standard error: the program (as the process was started),
// what happened to the settings, and the path and why ("PATH: REASON").
void report(const char *what, const std::string &path_and_reason) {
    const std::string line =
        std::string(program_invocation_short_name) + ": " + what + path_and_reason + '\n';
    base::write_all(STDERR_FILENO, line, systemCalls.write);
}

// Why the calling thread's last open gave no handle: "PATH: REASON", or
// empty.
thread_local std::string lastOpenFailure;

// ------------------------------------------------------------ values

BOOL store_value(HINI handle, PCSZ app, PCSZ key, std::string_view value) {
    Registry &profiles = registry();
    const std::lock_guard guard(profiles.lock);
    OpenProfile *profile = profiles.open.find(handle);
    if (profile == nullptr || profile->readOnly) {
        return FALSE;
    }
    // The limit keeps the file within what the next open reads.
    return profile->contents.set(app, key, value, maxFileSize) == Profile::SetResult::refused
               ? FALSE
               : TRUE;
}

// Copies text terminated into buffer, cut to fit size; gives the bytes
// copied, terminator included (0 for size 0).
ULONG copy_text(std::string_view text, PVOID buffer, ULONG size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), copied);
    static_cast<char *>(buffer)[copied] = '\0';
    return static_cast<ULONG>(copied + 1);
}

} // namespace

} // namespace platform::profile

using namespace platform::profile;

namespace {

// No handle, for why: the failure kept for PrfQueryOpenFailure and, for a
// profile opened to be written back, said on standard error, once for
// each open.
HINI refuse_open(const std::string &path, const std::string &why, bool for_reading) {
    lastOpenFailure = shown_path(path) + ": " + why;
    if (!for_reading) {
        report("settings not read from ", lastOpenFailure);
    }
    return NULLHANDLE;
}

HINI open_profile(HAB hab, PCSZ file_name, bool for_reading) {
    lastOpenFailure.clear();
    if (hab == NULLHANDLE || file_name == nullptr || !is_file_name(file_name)) {
        return NULLHANDLE;
    }
    const std::optional<Location> location = locate(file_name);
    if (!location) {
        return refuse_open(file_name, "neither XDG_CONFIG_HOME nor HOME names a folder",
                           for_reading);
    }

    std::string text;
    std::string why;
    ReadResult read = read_file(location->path, text, why);
    if (read == ReadResult::missing && for_reading) {
        return NULLHANDLE; // nothing to read, and nothing wrong
    }
    if (read == ReadResult::missing) {
        std::vector<std::string> made;
        const bool have_folder =
            location->folder.empty() || make_folder(location->folder, made, why);
        const CreateResult created =
            have_folder ? create_empty_file(location->path, why) : CreateResult::failed;
        if (created == CreateResult::failed) {
            remove_folders(made); // nothing on disk changes
            return refuse_open(location->path, "it is missing and cannot be made: " + why,
                               for_reading);
        }
        // Someone else made it since: read theirs, once.
        read =
            created == CreateResult::made ? ReadResult::read : read_file(location->path, text, why);
    }
    if (read != ReadResult::read) {
        return refuse_open(location->path, why, for_reading);
    }

    if (!for_reading) {
        remove_leftovers(location->path);
    }

    auto profile = std::make_unique<OpenProfile>();
    profile->path = location->path;
    profile->read = parse_profile(text);
    profile->contents = profile->read;
    profile->readOnly = for_reading;

    Registry &profiles = registry();
    const std::lock_guard guard(profiles.lock);
    return profiles.open.add(std::move(profile));
}

} // namespace

HINI PrfOpenProfile(HAB hab, PCSZ file_name) {
    return open_profile(hab, file_name, false);
}

HINI PrfOpenProfileForReading(HAB hab, PCSZ file_name) {
    return open_profile(hab, file_name, true);
}

ULONG PrfQueryOpenFailure(PVOID buffer, ULONG size) {
    if (buffer == nullptr || lastOpenFailure.empty()) {
        return 0;
    }
    return copy_text(lastOpenFailure, buffer, size);
}

BOOL PrfCloseProfile(HINI handle) {
    std::unique_ptr<OpenProfile> profile;
    {
        Registry &profiles = registry();
        const std::lock_guard guard(profiles.lock);
        profile = profiles.open.remove(handle);
        if (profile == nullptr) {
            return FALSE;
        }
    }
    const auto changes = changes_of(*profile);
    if (changes.empty()) {
        return TRUE;
    }
    const std::string failure = save_changes(*profile, changes);
    if (!failure.empty()) {
        report("settings not saved to ", shown_path(profile->path) + ": " + failure);
        return FALSE;
    }
    return TRUE;
}

BOOL PrfQueryProfileData(HINI handle, PCSZ app, PCSZ key, PVOID buffer, PULONG size) {
    if (app == nullptr || key == nullptr || buffer == nullptr || size == nullptr) {
        return FALSE;
    }
    Registry &profiles = registry();
    const std::lock_guard guard(profiles.lock);
    const OpenProfile *profile = profiles.open.find(handle);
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
    const OpenProfile *profile = profiles.open.find(handle);
    if (profile == nullptr) {
        return FALSE;
    }
    const Bytes *value = profile->contents.find(app, key);
    *size = value == nullptr ? 0 : static_cast<ULONG>(value->size());
    return value == nullptr ? FALSE : TRUE;
}

ULONG PrfQueryProfileString(HINI handle, PCSZ app, PCSZ key, PCSZ default_text, PVOID buffer,
                            ULONG size) {
    if (app == nullptr || key == nullptr || buffer == nullptr) {
        return 0;
    }
    Registry &profiles = registry();
    const std::lock_guard guard(profiles.lock);
    const OpenProfile *profile = profiles.open.find(handle);
    if (profile == nullptr) {
        return 0;
    }
    std::string_view text;
    if (const Bytes *value = profile->contents.find(app, key); value != nullptr) {
        text = std::string_view(*value).substr(0, value->find('\0'));
    } else if (default_text != nullptr) {
        text = default_text;
    } else {
        return 0;
    }
    return copy_text(text, buffer, size);
}

BOOL PrfWriteProfileData(HINI handle, PCSZ app, PCSZ key, const void *data, ULONG size) {
    if (app == nullptr || key == nullptr || data == nullptr || size > maxFileSize) {
        return FALSE;
    }
    return store_value(handle, app, key, std::string_view(static_cast<const char *>(data), size));
}

BOOL PrfWriteProfileString(HINI handle, PCSZ app, PCSZ key, PCSZ text) {
    if (app == nullptr || key == nullptr || text == nullptr) {
        return FALSE;
    }
    // A text is stored with its terminator.
    return store_value(handle, app, key, std::string_view(text, std::strlen(text) + 1));
}
