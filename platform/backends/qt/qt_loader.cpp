// The program's default backend: the desktop module, loaded on the first
// call (when the window system first needs the display). Links no Qt; the
// module brings it.
#include "platform/backends/qt/qt_module.h"
#include "platform/window/backend.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace platform {
namespace {

// The folder of the running program.
std::string program_folder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
        return {};
    }
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/'));
}

Backend *load() {
    const std::string folder = program_folder();
    if (folder.empty()) {
        std::fprintf(stderr, "%s: cannot find the program's folder\n",
                     program_invocation_short_name);
        return nullptr;
    }
    // Beside the program in the build tree; in the library folder once
    // installed. Never through the library search path.
    std::string tried;
    for (const std::string &dir : {folder, folder + "/" VORLIX_DESKTOP_MODULE_FROM_PROGRAM}) {
        const std::string path = dir + "/" + desktopModuleName;
        if (::access(path.c_str(), F_OK) != 0) {
            continue;
        }
        void *module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            std::fprintf(stderr, "%s: cannot load the desktop: %s\n", program_invocation_short_name,
                         ::dlerror());
            return nullptr;
        }
        auto *entry = reinterpret_cast<Backend *(*)()>(::dlsym(module, desktopModuleEntry));
        if (entry == nullptr) {
            std::fprintf(stderr, "%s: %s is not the desktop module\n",
                         program_invocation_short_name, path.c_str());
            return nullptr;
        }
        return entry();
    }
    std::fprintf(stderr, "%s: cannot find %s beside the program or in %s\n",
                 program_invocation_short_name, desktopModuleName,
                 (folder + "/" VORLIX_DESKTOP_MODULE_FROM_PROGRAM).c_str());
    return nullptr;
}

} // namespace

Backend *default_backend() {
    static Backend *const backend = load();
    return backend;
}

} // namespace platform
