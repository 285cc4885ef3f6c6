#pragma once

#include <string>
#include <vector>

#include "support/run_program.h"

/// Runs the system tool at the absolute path `arguments[0]` with a plain environment (the
/// system's PATH, a UTF-8 locale, a home of the test's own) plus `environment`.
ProgramRun RunTool(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment = {});

/// The files of the source folder `dist/` and of the build's `dist/` folder.
std::string SourceFile(const std::string& relative);
std::string BuiltFile(const std::string& relative);

/// The lines of `text`, without their line feeds.
std::vector<std::string> Lines(const std::string& text);
