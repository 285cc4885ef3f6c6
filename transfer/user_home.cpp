#include "transfer/user_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

std::string UserHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return home;
    }
    // The reentrant form: the logins of a site run may ask from several threads at once.
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* account = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &account) != 0 ||
        account == nullptr || account->pw_dir == nullptr) {
        return "";
    }
    return account->pw_dir;
}
