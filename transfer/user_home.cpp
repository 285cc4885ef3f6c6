#include "transfer/user_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string UserHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return home;
    }
    const passwd* account = ::getpwuid(::getuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
}
