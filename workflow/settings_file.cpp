#include "workflow/settings_file.h"

#include "platform/file_exception.h"
#include "platform/process_paths.h"

std::string SettingsFilePath() {
    const std::string directory = GetCurrentDirectory();
    if (directory.empty()) {
        throw CFileException(kSettingsFileName, "find", "the current directory is unknown");
    }
    return directory == "/" ? std::string("/") + kSettingsFileName
                            : directory + "/" + kSettingsFileName;
}
