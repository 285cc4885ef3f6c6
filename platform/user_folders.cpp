/*
 * Derives Tidewell's config and state paths from XDG variables, falling back to HOME, and creates
 * folder chains. Environment values count only when they are absolute.
 */
#include "platform/user_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace {

/// The value of the environment variable `name` when it is an absolute path, else empty:
/// relative values are ignored, as the base-directory rules ask.
std::string AbsoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

/// "$variable/tidewell", else "$HOME/fallback/tidewell".
std::string TidewellFolder(const char* variable, const char* fallback) {
    std::string base = AbsoluteEnvironmentPath(variable);
    if (base.empty()) {
        const std::string home = AbsoluteEnvironmentPath("HOME");
        if (home.empty()) {
            // The result is empty when HOME is unusable too.
            return {};
        }
        // For example, HOME=/home/u yields /home/u/.config, then /home/u/.config/tidewell.
        base = home + fallback;
    }
    return base + "/tidewell";
}

}  // namespace

std::string TidewellConfigFolder() {
    return TidewellFolder("XDG_CONFIG_HOME", "/.config");
}

std::string TidewellStateFolder() {
    return TidewellFolder("XDG_STATE_HOME", "/.local/state");
}

bool MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty() || path[0] != '/') {
        return false;
    }
    // Creates each prefix in turn, /a then /a/b, ending with the whole path once find returns
    // npos.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    // mkdir reports EEXIST for existing non-folders too, so the result rests on this final check.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
