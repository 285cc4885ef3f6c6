#pragma once

#include <string>

/// Tidewell's folders in the user's home, by the XDG base-directory rules: a variable that is
/// unset or not absolute falls back to its place under $HOME. Each is empty when neither
/// variable names a folder.

/// "$XDG_CONFIG_HOME/tidewell", else "$HOME/.config/tidewell": the jobs, the pins, the lock.
std::string TidewellConfigFolder();

/// "$XDG_STATE_HOME/tidewell", else "$HOME/.local/state/tidewell": the run log, what each job
/// last published, and its history.
std::string TidewellStateFolder();

/// Creates `path` and its missing parents; the folders it creates get `mode`. True when `path`
/// is a folder afterwards.
bool MakeFolders(const std::string& path, unsigned mode);
