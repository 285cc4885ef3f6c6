#pragma once

#include <istream>
#include <string>

/// Reads one password line from `input` into `password`: a CR before the line feed is dropped.
/// When `input` is the standard input and that is a terminal, `prompt` is written to standard
/// error and the typing is not echoed. Returns why the line is no password (none at all, an
/// empty one, or one holding a control character or NUL, which FTP cannot carry), or empty.
std::string ReadPasswordLine(std::istream& input, std::string& password, const std::string& prompt);
