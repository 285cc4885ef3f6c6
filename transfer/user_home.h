#pragma once

#include <string>

/// The user's home folder: $HOME, else the account's home folder; where ~/.netrc and
/// ~/.ssh/known_hosts are looked for.
std::string UserHomeFolder();
