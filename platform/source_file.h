#pragma once

#include <string>

#include "platform/file.h"

/// Opens the source file at `path` for reading, refusing what another user could have put in
/// its place: in a folder that others may write (group or others write bits, or another owner
/// than the user and root), a symbolic link that is neither the user's nor root's is not
/// followed, wherever the path meets it: as its last name, as one of its folders, or on the way
/// through another link's target. The path is followed name by name to a path without links,
/// whose file is opened without following a link and checked to be the file found there;
/// anything but a regular file is refused. The user's own links, and any link in the user's own
/// folders, are followed. Every refusal raises CFileException naming `path`, with a reason.
void OpenSourceFile(CFile& file, const std::string& path);

/// True when users other than this one (and root) may create or replace names in `folder`.
bool FolderOthersMayWrite(const std::string& folder);
