// Helpers of the profile tests: a scratch folder that goes away, the
// environment put back, files as bytes, and a description of a folder tree
// to show that nothing on disk changed.
#pragma once

#include "fuzz/profile_check.h"
#include "platform/api/os2def.h"
#include "save_interruptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace profile_test {

namespace fs = std::filesystem;

using profile_check::hex;

inline std::string read_bytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const fs::path &path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline unsigned mode_of(const fs::path &path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

inline ino_t inode_of(const fs::path &path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Every entry under root with its kind, mode and, for files, contents (as
// a size and a hash, so that a difference reads briefly).
inline std::string describe_tree(const fs::path &root) {
    std::map<std::string, std::string> entries;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        const fs::path &path = entry.path();
        std::ostringstream line;
        line << std::oct << mode_of(path) << std::dec;
        if (entry.is_symlink()) {
            line << " link to " << fs::read_symlink(path).string();
        } else if (entry.is_regular_file()) {
            const std::string bytes = read_bytes(path);
            std::uint64_t hash = 14695981039346656037u; // FNV-1a
            for (const char c : bytes) {
                hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
            }
            line << " file " << bytes.size() << " bytes, hash " << std::hex << hash;
        } else if (entry.is_directory()) {
            line << " folder";
        } else {
            line << " other";
        }
        entries[path.lexically_relative(root).string()] = line.str();
    }
    std::string out;
    for (const auto &[name, line] : entries) {
        out += name + ": " + line + "\n";
    }
    return out;
}

// A fresh folder under the system's temporary folder, removed at the end.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "vorlix-profile-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
};

// Puts an environment variable back as it was when the guard was made.
class EnvironmentGuard {
  public:
    explicit EnvironmentGuard(const char *name) : name_(name) {
        if (const char *value = std::getenv(name)) {
            saved_ = value;
        }
    }
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;
    ~EnvironmentGuard() { set(name_, saved_); }

    static void set(const char *name, const std::optional<std::string> &value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

  private:
    const char *name_;
    std::optional<std::string> saved_;
};

// Runs body in a child process, which ends without running this one's
// destructors (the scratch folder's among them), with status 1 when body
// failed a check. A failure from before the fork is the parent's to report.
inline pid_t in_child(const std::function<void()> &body) {
    const bool failed_before = ::testing::Test::HasFailure();
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(!failed_before && ::testing::Test::HasFailure() ? 1 : 0);
    }
    return child;
}

inline int wait_for(pid_t child, int options = 0) {
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, options), child);
    return status;
}

// Any anchor block will do: the profile facility needs no window system.
inline constexpr HAB anchor = 1;

// Each test runs in a scratch folder of its own, which is also the current
// folder, with HOME a fresh folder in it, XDG_CONFIG_HOME unset and a umask
// of 0, so that every mode the facility gives a file shows as it is.
class ProfileTest : public ::testing::Test {
  protected:
    ProfileTest() : home_(scratch_.path() / "home"), savedFolder_(fs::current_path()) {
        savedUmask_ = ::umask(0);
        fs::create_directory(home_);
        EnvironmentGuard::set("HOME", home_.string());
        EnvironmentGuard::set("XDG_CONFIG_HOME", std::nullopt);
        fs::current_path(scratch_.path());
    }
    ~ProfileTest() override {
        fs::current_path(savedFolder_);
        ::umask(savedUmask_);
        fail_next_save(SaveStep::none);
    }

    const fs::path &scratch() const { return scratch_.path(); }
    const fs::path &home() const { return home_; }

  private:
    EnvironmentGuard homeGuard_{"HOME"};
    EnvironmentGuard configGuard_{"XDG_CONFIG_HOME"};
    ScratchFolder scratch_;
    fs::path home_;
    fs::path savedFolder_;
    mode_t savedUmask_ = 022;
};

} // namespace profile_test
