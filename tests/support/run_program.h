#pragma once

#include <string>
#include <vector>

/// Runs the program at the absolute path `arguments[0]` with `arguments`, waits for it and
/// returns its exit status (-1 when it could not be started or did not exit normally).
/// Its standard output and error go to `output` when given, else are dropped; its standard
/// input is empty, or `input` when given.
int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr,
               const std::string& input = "");
