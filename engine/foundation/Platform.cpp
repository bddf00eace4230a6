#include "engine/foundation/Platform.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// An absolute path from the environment, or null when unset, empty or relative
// (a relative data folder would move with the working folder).
const char* AbsolutePathFromEnvironment(const char* name) {
    const char* value = getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

// Drops trailing '/' but keeps the root folder itself.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::string PlatformGetUserDataRoot() {
    if (const char* dataHome = AbsolutePathFromEnvironment("XDG_DATA_HOME")) {
        return WithoutTrailingSlashes(dataHome);
    }
    if (const char* home = AbsolutePathFromEnvironment("HOME")) {
        std::string root = WithoutTrailingSlashes(home);
        if (root == "/") {
            root.clear();
        }
        return root + "/.local/share";
    }
    // Said once: every log line and saved file asks again.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        fprintf(stderr,
                "No home folder: neither XDG_DATA_HOME nor HOME holds an absolute path, so the per-user data "
                "folder (settings, log, saves) cannot be located and nothing will be saved.\n");
    }
    return std::string();
}

std::string PlatformGetResourcesFolder() {
    const char* overridden = getenv("QV_RESOURCE_DIR");
    if (overridden != nullptr && overridden[0] != '\0') {
        return WithoutTrailingSlashes(overridden);
    }
    std::string executable(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", executable.data(), executable.size());
    if (length <= 0 || size_t(length) >= executable.size()) {
        return std::string();
    }
    executable.resize(size_t(length));
    const size_t slash = executable.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : executable.substr(0, slash);
}
