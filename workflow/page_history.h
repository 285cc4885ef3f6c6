#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "workflow/published_page.h"

struct JobSettings;

/// One published page kept in a job's history.
struct HistoryVersion {
    /// Counts up with every publication of the job and never changes: what --version names.
    int number = 0;
    /// When it was published, by the program's clock.
    std::time_t published = 0;
    PageDigest page;
    /// Matches the replacement replaced in it.
    int replacements = 0;
    /// The kept copy of the page.
    std::string pagePath;
    /// Where it was published (see DestinationKey and DestinationName); empty for a version
    /// kept before destinations were.
    std::string destination;
    std::string destinationName;
};

/// "$XDG_STATE_HOME/tidewell/history/<state name>": the owner-only folder of the job's kept
/// pages; empty when neither XDG_STATE_HOME nor HOME names a folder.
std::string HistoryFolder(const JobSettings& settings);

/// The job's kept pages, newest first (the first is the page published last, the live one as
/// far as the job knows). A version whose files are incomplete or damaged is left out.
std::vector<HistoryVersion> ReadHistory(const JobSettings& settings);

/// Keeps a copy of the page at `pagePath` (with `page` its digest, and the job's destination) as
/// the job's newest version,
/// then removes the oldest versions beyond `keep`; with `keep` 0 nothing is kept and every
/// version goes. The copy is read and written in blocks. Raises CFileException when the copy
/// cannot be made; the history is then as it was.
void AddToHistory(const JobSettings& settings, const std::string& pagePath, const PageDigest& page,
                  int replacements, std::time_t published, int keep);

/// Why `version` may not be published with `settings`: it was published to another destination
/// (the reason names both). Empty when it may, or when the version does not say where it went.
std::string OtherDestinationProblem(const HistoryVersion& version, const JobSettings& settings);

/// Whether `version` is the page last published to the job's destination, as far as this
/// machine knows (see LastPublishedPage).
bool IsLiveVersion(const HistoryVersion& version, const JobSettings& settings);

/// The newest version of `history` (newest first) whose page differs from the live one, the
/// first: what a roll back publishes unless told otherwise. Null when there is none.
const HistoryVersion* VersionBeforeLive(const std::vector<HistoryVersion>& history);

/// "12  2026-12-13 03:00:00  48 213 bytes, 12 replacements": one line of --history and of the
/// roll-back list, in local time.
std::string DescribeHistoryVersion(const HistoryVersion& version);
