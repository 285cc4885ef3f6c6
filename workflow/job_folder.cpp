/*
 * Stores each job as an .ini file named after the job and turns those files into jobs of a
 * CScheduler. ReadJobFile parses one file into a JobFile and reports any unusable value as text in
 * its error field instead of throwing; ListJobFiles and CJobFolder both build on it. WriteJobFile,
 * SetJobEnabled and SetJobPublishOptions load a file's document, set keys and save it back.
 * CJobFolder polls the folder on a QTimer and keeps the last read of each file keyed by name, with
 * its modification time and size, rereading only files whose time or size moved. Outside observing
 * mode each rescan adds, resets, starts, stops or removes scheduler jobs to match the files; in
 * observing mode it only tracks the files and emits Changed.
 */
#include "workflow/job_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/file_exception.h"
#include "platform/profile.h"
#include "platform/user_folders.h"
#include "workflow/pattern_check.h"
#include "workflow/publish_options.h"
#include "workflow/rewrite_rule.h"
#include "workflow/settings_file.h"

namespace {

/// A time value of a job file: digits only, at most `highest`.
std::optional<int> TimeValue(const std::string& text, int highest) {
    // Allowing at most two digits keeps std::stoi from throwing or overflowing, and a sign, a
    // space or empty text is refused here. With highest 59, "07" gives 7 and "60" gives nullopt.
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        return std::nullopt;
    }
    const int value = std::stoi(text);
    return value <= highest ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

bool IsValidJobName(const std::string& name) {
    // A leading '.' refuses ".", ".." and hidden files. The character set below admits no '/', so
    // JobFilePath of a valid name always stays inside its folder.
    if (name.empty() || name.size() > 200 || name[0] == '.') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
}

std::string JobsFolder() {
    const std::string folder = TidewellConfigFolder();
    // An empty config folder gives an empty result rather than "/jobs", so callers can tell that
    // no folder is known.
    return folder.empty() ? std::string() : folder + "/jobs";
}

std::string JobFilePath(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".ini";
}

// Checks run in a fixed order and the first failure returns at once, so error names a single
// problem and the fields filled before it stay filled. Missing keys take defaults: MODE is Daily,
// each time is "00" and ENABLED is "1".
JobFile ReadJobFile(const std::string& path) {
    JobFile job;
    job.path = path;
    job.name = std::filesystem::path(path).stem().string();
    // Only CFileException from these reads is caught below; any other exception leaves the
    // function.
    try {
        job.settings = ReadJobSettings(path);
        // The job name comes from the file name, not from the file's contents, so a renamed file
        // becomes a job of the new name.
        job.settings.job = job.name;
        const SettingsReader reader = SettingsReader::Load(path);
        if (const char* missing = MissingRequiredSetting(job.settings)) {
            job.error = "the job file \"" + path + "\" has no " + missing + " value";
            return job;
        }
        const std::string mode = reader.Value(kScheduleModeKey, "Daily");
        if (mode != "Daily" && mode != "Hours") {
            job.error = "the job file \"" + path + "\" has MODE=" + mode +
                        ", which is neither Daily nor Hours";
            return job;
        }
        job.schedule.mode = mode == "Hours" ? ScheduleMode::Hours : ScheduleMode::Daily;
        // Pointers to ScheduleTime members let one loop check and store all three fields. For
        // example, MINUTE=75 stops the loop with "... has MINUTE=75, which is not a number from 0
        // to 59" and leaves second unset by this loop.
        const struct {
            const char* key;
            int highest;
            int ScheduleTime::*field;
        } times[] = {{"HOUR", 23, &ScheduleTime::hour},
                     {"MINUTE", 59, &ScheduleTime::minute},
                     {"SECOND", 59, &ScheduleTime::second}};
        for (const auto& time : times) {
            const std::string text = reader.Value(time.key, "00");
            const std::optional<int> value = TimeValue(text, time.highest);
            if (!value) {
                job.error = "the job file \"" + path + "\" has " + time.key + "=" + text +
                            ", which is not a number from 0 to " + std::to_string(time.highest);
                return job;
            }
            job.schedule.time.*time.field = *value;
        }
        const std::string enabled = reader.Value(kEnabledKey, "1");
        if (enabled != "1" && enabled != "0") {
            job.error = "the job file \"" + path + "\" has ENABLED=" + enabled +
                        ", which is neither 1 nor 0";
            return job;
        }
        job.enabled = enabled == "1";
        // A job's patterns were never read any other way: a malformed one is refused, so that a
        // typing mistake never publishes a wrecked page.
        if (job.settings.replaceEnabled != 0) {
            // Rules are checked only when replacement is on, so a file with replacement off still
            // loads even if its patterns would be refused.
            if (const std::string refused = RefusedRulesReason(job.settings, true);
                !refused.empty()) {
                job.error = "the job file \"" + path + "\": " + refused;
                return job;
            }
        }
    } catch (const CFileException& error) {
        // A read failure becomes the error text; name and path are already set, so the job still
        // shows up in lists.
        job.error = error.Describe();
    }
    return job;
}

// A directory_iterator built with an error_code does not throw. The loop stops at the first error,
// and the check after the loop decides whether that error counts.
std::vector<JobFile> ListJobFiles(const std::string& folder) {
    std::vector<JobFile> jobs;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& path = entry->path();
        // Extension and name are checked before the type, so non-job entries need no type lookup.
        // An entry whose type cannot be read is skipped, not reported.
        if (path.extension() != ".ini" || !IsValidJobName(path.stem().string())) {
            continue;
        }
        std::error_code typeError;
        if (!entry->is_regular_file(typeError)) {
            continue;
        }
        jobs.push_back(ReadJobFile(path.string()));
    }
    // A folder that is there but cannot be read is no empty one.
    if (error && error != std::errc::no_such_file_or_directory) {
        throw CFileException(folder, "read", error.value());
    }
    // Directory order is unspecified, so sorting gives callers a stable order by name.
    std::sort(jobs.begin(), jobs.end(),
              [](const JobFile& a, const JobFile& b) { return a.name < b.name; });
    return jobs;
}

void WriteJobFile(const std::string& folder, const std::string& name, const JobSettings& settings,
                  const JobSchedule& schedule, bool enabled) {
    // The name is checked before anything touches the disk, so an invalid name creates no folder.
    if (!IsValidJobName(name)) {
        throw std::invalid_argument("\"" + name +
                                    "\" is no job name: use letters, digits, '-', '_' and '.'");
    }
    // chmod runs even when the folder already existed, so an existing folder with wider
    // permissions is narrowed to owner-only. errno comes from whichever call failed.
    if (!MakeFolders(folder, 0700) || ::chmod(folder.c_str(), 0700) != 0) {
        throw CFileException(folder, "create", errno);
    }
    const std::string path = JobFilePath(folder, name);
    // Keys are set on the document loaded from the path, so keys this function does not set stay
    // as loaded.
    CProfileDocument document = CProfileDocument::Load(path);
    // Times are written zero-padded, so 7 becomes "07". This is the two-digit form that TimeValue
    // accepts on reading.
    const auto two = [](int value) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", value);
        return std::string(text);
    };
    // ftpPassword has no entry here, so the password is never written to the file. An empty
    // replacementMode is stored as "Once".
    const std::pair<const char*, std::string> values[] = {
        {"Source", settings.sourcePath},
        {"Target", settings.targetDirectory},
        {"HOUR", two(schedule.time.hour)},
        {"MINUTE", two(schedule.time.minute)},
        {"SECOND", two(schedule.time.second)},
        {"SREPLACE", settings.pattern},
        {"TREPLACE", settings.replacement},
        {"FTPUSER", settings.ftpUser},
        {"FTPS", settings.ftpServer},
        {"FTPDIR", settings.ftpDirectory},
        {kReplaceEnabledKey, settings.replaceEnabled ? "1" : "0"},
        {kScheduleModeKey, schedule.mode == ScheduleMode::Hours ? "Hours" : "Daily"},
        {kReplacementModeKey, settings.replacementMode.empty() ? "Once" : settings.replacementMode},
        {kEnabledKey, enabled ? "1" : "0"},
    };
    for (const auto& [key, value] : values) {
        document.SetValue(kSettingsSection, key, value);
    }
    StoreFurtherRules(document, settings);
    StorePublishOptions(document, settings.publish);
    // Save comes after the further rules and publish options are set, so one write stores all of
    // them.
    document.Save(path);
}

// Only ENABLED changes. A CJobFolder picks this up as a changed file on its next rescan when the
// file's time or size differs.
void SetJobEnabled(const std::string& path, bool enabled) {
    CProfileDocument document = CProfileDocument::Load(path);
    document.SetValue(kSettingsSection, kEnabledKey, enabled ? "1" : "0");
    document.Save(path);
}

void SetJobPublishOptions(const std::string& path, const PublishOptions& options) {
    CProfileDocument document = CProfileDocument::Load(path);
    StorePublishOptions(document, options);
    document.Save(path);
}

CJobFolder::CJobFolder(CScheduler* scheduler, std::string folder, QObject* parent)
    : QObject(parent), scheduler_(scheduler), folder_(std::move(folder)) {
    // The timer is connected here but only started by Watch, so until then the folder is read only
    // when Rescan is called.
    connect(&timer_, &QTimer::timeout, this, [this] { Rescan(); });
}

CJobFolder::~CJobFolder() = default;

void CJobFolder::Watch(int periodMs) {
    timer_.start(periodMs);
}

// Builds a fresh map of the folder's job files, compares it with known_ and then replaces known_
// with it. When the folder cannot be read, known_ is left untouched, so a passing error removes no
// jobs.
void CJobFolder::Rescan() {
    std::map<std::string, Known> found;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& path = entry->path();
        const std::string name = path.stem().string();
        struct stat status;
        if (path.extension() != ".ini" || !IsValidJobName(name) ||
            ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            continue;
        }
        Known known;
        // The time is kept in nanoseconds, so two writes within one second still differ. Together
        // with the size, it decides whether a file is read again.
        known.modified = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
        known.size = status.st_size;
        const auto previous = known_.find(name);
        if (previous != known_.end() && previous->second.modified == known.modified &&
            previous->second.size == known.size) {
            // An unchanged file keeps its earlier JobFile, error included, without being parsed
            // again.
            found[name] = previous->second;
            continue;
        }
        known.file = ReadJobFile(path.string());
        found[name] = std::move(known);
    }
    if (error && error != std::errc::no_such_file_or_directory) {
        return;  // unreadable for now: the jobs known stay as they were
    }
    if (observing_) {
        // Both maps are sorted by name, and std::equal only runs once the sizes match, so it
        // compares entry by entry without running past the end of known_.
        const bool changed = found.size() != known_.size() ||
                             !std::equal(found.begin(), found.end(), known_.begin(),
                                         [](const auto& a, const auto& b) {
                                             return a.first == b.first &&
                                                    a.second.modified == b.second.modified &&
                                                    a.second.size == b.second.size;
                                         });
        known_ = std::move(found);
        if (changed) {
            emit Changed();
        }
        return;
    }
    // A change in the number of files alone marks a change; the loops below mark the rest.
    bool changed = found.size() != known_.size();
    for (const auto& [name, known] : known_) {
        // A vanished name is removed only when the scheduler holds it. A broken file was never
        // added, so there is nothing to remove for it.
        if (found.count(name) == 0 && scheduler_->HasJob(name)) {
            scheduler_->RemoveJob(name);
            changed = true;
        }
    }
    for (auto& [name, known] : found) {
        const auto previous = known_.find(name);
        // A file is skipped only when its time and size are unchanged and the scheduler holds the
        // job exactly when the file is usable. A mismatch, such as a usable job the scheduler
        // lacks, sets the job again.
        if (previous != known_.end() && previous->second.modified == known.modified &&
            previous->second.size == known.size &&
            scheduler_->HasJob(name) == known.file.error.empty()) {
            continue;
        }
        changed = true;
        if (!known.file.error.empty()) {
            // A broken file takes its job out of the scheduler, while its reason stays in known_
            // for Jobs.
            scheduler_->RemoveJob(name);
            continue;
        }
        const std::string path = known.file.path;
        // The schedule and the watched source are the ones read with the file (a changed file
        // sets the job again); the settings are read again when a run starts, so a run uses the
        // file as it is then.
        const JobSchedule schedule = known.file.schedule;
        const JobSettings& settings = known.file.settings;
        // Without the publish watch option, the job gets an empty WatchTarget.
        const WatchTarget watched = settings.publish.watch
                                        ? WatchTarget{settings.sourcePath, settings.publish.include,
                                                      settings.publish.exclude}
                                        : WatchTarget{};
        // The settings callback rereads the file at run time and throws its error text if the file
        // has become unusable. It captures this, so the CJobFolder must outlive the scheduler's
        // use of the job. The password is filled in for that run only, from passwordLookup_ when
        // one is set.
        scheduler_->SetJob(name, JobSource{[schedule] { return schedule; },
                                           [this, name, path] {
                                               JobFile file = ReadJobFile(path);
                                               if (!file.error.empty()) {
                                                   throw std::runtime_error(file.error);
                                               }
                                               if (passwordLookup_) {
                                                   file.settings.ftpPassword =
                                                       passwordLookup_(name, file.settings);
                                               }
                                               return file.settings;
                                           },
                                           [watched] { return watched; }});
        // Start or Stop follows ENABLED each time a job is set, so changing ENABLED in the file
        // starts or stops the job on the next rescan.
        if (known.file.enabled) {
            scheduler_->Start(name);
        } else {
            scheduler_->Stop(name);
        }
    }
    known_ = std::move(found);
    if (changed) {
        emit Changed();
    }
}

// Entering observing takes every known job out of the scheduler. Either way known_ is cleared, so
// the Rescan finds no earlier entries; on leaving observing, every usable file is therefore set as
// a job.
void CJobFolder::SetObserving(bool observing) {
    if (observing_ == observing) {
        return;
    }
    observing_ = observing;
    if (observing) {
        for (const auto& [name, known] : known_) {
            scheduler_->RemoveJob(name);
        }
    }
    known_.clear();  // read every file afresh
    Rescan();
}

// known_ is keyed by name, so the copies come out sorted by name, with broken files included along
// with their error.
std::vector<JobFile> CJobFolder::Jobs() const {
    std::vector<JobFile> jobs;
    for (const auto& [name, known] : known_) {
        jobs.push_back(known.file);
    }
    return jobs;
}
