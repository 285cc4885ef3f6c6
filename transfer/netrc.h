#pragma once

#include <optional>
#include <string>

/// ~/.netrc of the user ($HOME, else the account's home folder): the file that curl, ftp and
/// lftp read logins from.
std::string NetrcPath();

/// The password that the netrc file at `path` gives for `user` on `host`: from the first
/// "machine" entry for the host (names compared without regard to case) whose "login" is the
/// user or that names no login, else from a "default" entry of the same kind. Nothing when no
/// entry fits, the entry has no password, or the file cannot be read. Tokens may be quoted
/// ("pass word" with \" and \\ inside); "macdef" bodies are skipped.
std::optional<std::string> NetrcPassword(const std::string& host, const std::string& user,
                                         const std::string& path);

/// The same from the user's ~/.netrc.
std::optional<std::string> NetrcPassword(const std::string& host, const std::string& user);

/// Whether the "FTP Password" field may stay empty for logging in as `user` on `server`:
/// ~/.netrc holds a password for it, or the server is SFTP, where the user's SSH key logs in.
bool TypedPasswordIsOptional(const std::string& server, const std::string& user);

/// The password ~/.netrc gives for `user` on the server that the "FTP Server" field `server`
/// names (any scheme; the port plays no part); nothing for a field that names no server.
std::optional<std::string> NetrcPasswordForServer(const std::string& server,
                                                  const std::string& user);
