#pragma once

#include <QObject>
#include <QTimer>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "workflow/job_settings.h"
#include "workflow/scheduler.h"

/// Jobs are settings files in the jobs folder, one page each: the keys of Setting.ini plus
/// ENABLED ("1" or "0"; missing means enabled). A job's name is its file name without ".ini".

inline constexpr const char* kEnabledKey = "ENABLED";

/// Letters, digits, '-', '_' and '.', not empty, not starting with '.'.
bool IsValidJobName(const std::string& name);

/// "$XDG_CONFIG_HOME/tidewell/jobs", or "$HOME/.config/tidewell/jobs" when XDG_CONFIG_HOME is
/// unset or not absolute; empty when neither gives a folder.
std::string JobsFolder();

/// The file of the job `name` in `folder`.
std::string JobFilePath(const std::string& folder, const std::string& name);

/// One job as its file holds it.
struct JobFile {
    std::string name;
    std::string path;
    bool enabled = true;
    JobSchedule schedule;
    /// The settings of a run; the password is never in the file, so it is empty.
    JobSettings settings;
    /// Why the file cannot be used as a job; empty when it can.
    std::string error;
};

/// Reads the job file at `path`. A file that cannot be read, or lacks a required value, or
/// holds a time or mode that is none, comes back with `error` set and the rest as far as read.
JobFile ReadJobFile(const std::string& path);

/// Every job file of `folder` ("*.ini" with a valid name), sorted by name. A missing folder
/// holds no jobs; one that cannot be read raises CFileException.
std::vector<JobFile> ListJobFiles(const std::string& folder);

/// Writes the job `name` into `folder` (created, readable by the user only): the settings but
/// the password, the schedule and ENABLED. Raises CFileException when it cannot be written.
void WriteJobFile(const std::string& folder, const std::string& name, const JobSettings& settings,
                  const JobSchedule& schedule, bool enabled);

/// Sets ENABLED of the job file at `path`, keeping everything else.
void SetJobEnabled(const std::string& path, bool enabled);

/// Stores `options` in the job file at `path`, keeping everything else. Raises CFileException
/// when the file cannot be read or written.
void SetJobPublishOptions(const std::string& path, const PublishOptions& options);

/// Looks up the password of a job's server and user for a run (the desktop keyring); empty
/// when there is none, and a run then takes ~/.netrc or the SSH keys.
using PasswordLookup = std::function<std::string(const std::string& job, const JobSettings&)>;

/// Keeps the jobs of a scheduler in step with the files of a jobs folder: a file added adds a
/// job, a changed file changes it, a removed file removes it; every enabled job that can be
/// used is started. The folder is looked at when Rescan is called and every `periodMs` once
/// Watch is called. A job file that cannot be used shows its reason and does not run.
class CJobFolder : public QObject {
    Q_OBJECT

public:
    CJobFolder(CScheduler* scheduler, std::string folder, QObject* parent = nullptr);
    ~CJobFolder() override;

    void SetPasswordLookup(PasswordLookup lookup) { passwordLookup_ = std::move(lookup); }
    /// Rescans every `periodMs`.
    void Watch(int periodMs = 2000);
    /// Reads the folder now and brings the scheduler in step with it.
    void Rescan();
    /// While observing, Rescan reads the files for Jobs but leaves the scheduler alone (another
    /// process runs the jobs); ending it puts every job into the scheduler.
    void SetObserving(bool observing);
    bool Observing() const { return observing_; }

    const std::string& Folder() const { return folder_; }
    /// The jobs as last read, sorted by name.
    std::vector<JobFile> Jobs() const;

signals:
    /// The set of jobs or one of them changed.
    void Changed();

private:
    struct Known {
        JobFile file;
        std::time_t modified = 0;
        long long size = -1;
    };
    CScheduler* scheduler_;
    std::string folder_;
    PasswordLookup passwordLookup_;
    std::map<std::string, Known> known_;
    QTimer timer_;
    bool observing_ = false;
};
