#include "workflow/site_run.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/local_clock.h"
#include "platform/source_file.h"
#include "transfer/ftp_url.h"
#include "transfer/internet_session.h"
#include "workflow/private_page.h"
#include "workflow/publish_lock.h"
#include "workflow/published_page.h"
#include "workflow/replacement_stage.h"
#include "workflow/site_pages.h"

namespace {

/// `base` and `relative` joined by one "/"; either may be empty.
std::string JoinPath(const std::string& base, const std::string& relative) {
    if (relative.empty()) {
        return base;
    }
    if (base.empty()) {
        return relative;
    }
    return base.back() == '/' ? base + relative : base + "/" + relative;
}

/// The folder part of a relative path ("news/2026" of "news/2026/one.html"; "" at the top).
std::string FolderOf(const std::string& relativePath) {
    const std::size_t slash = relativePath.rfind('/');
    return slash == std::string::npos ? std::string() : relativePath.substr(0, slash);
}

std::string NameOf(const std::string& relativePath) {
    const std::size_t slash = relativePath.rfind('/');
    return slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
}

/// The settings of one page of the site, as if it were a job of its own: its source, target
/// folder and remote folder. Its lock and its record of what was published are the page's own.
/// The password stays with the site's settings only: it is not copied once per page.
JobSettings PageSettings(const JobSettings& site, const std::string& relativePath) {
    JobSettings page;
    page.ftpUser = site.ftpUser;
    page.ftpServer = site.ftpServer;
    page.publish = site.publish;
    page.job = site.job;
    page.settingsPath = site.settingsPath;
    const std::string folder = FolderOf(relativePath);
    page.sourcePath = JoinPath(site.sourcePath, relativePath);
    page.targetDirectory = JoinPath(site.targetDirectory, folder);
    page.ftpDirectory = JoinPath(site.ftpDirectory, folder);
    return page;
}

/// Rewrites the page `source` as the job's rules say, straight into the file at `pagePath`.
/// The one place where a site's page meets the rules. False when the pattern was stopped: then
/// nothing is written and `reason` says why.
bool RewritePageInto(const JobSettings& settings, const std::string& source,
                     const std::string& pagePath, std::string& reason) {
    if (settings.replaceEnabled == 0) {
        ReplaceFileContent(pagePath, source.data(), source.size());
        return true;
    }
    const FileReplacementResult page = RunReplacementIntoFile(
        source, settings.pattern, settings.replacement, settings.replacementMode, pagePath, [] {});
    if (page.stopped) {
        reason = StoppedPatternReason(settings.pattern);
        return false;
    }
    return true;
}

/// The one login of a site run, opened at the first page that needs it, with the remote folder
/// it is in.
class SiteConnection {
public:
    explicit SiteConnection(const JobSettings& settings) : settings_(settings) {}
    ~SiteConnection() {
        if (connection_) {
            connection_->Close();
        }
        if (session_) {
            session_->Close();
        }
    }
    SiteConnection(const SiteConnection&) = delete;
    SiteConnection& operator=(const SiteConnection&) = delete;

    /// The connection in the remote folder `relativeFolder` below the job's folder, made when
    /// missing; null with `reason` set when there is none. Raises CInternetException when the
    /// login fails.
    CFtpConnection* In(const std::string& relativeFolder, std::string& reason) {
        if (!connection_) {
            Open();
        }
        if (current_ && *current_ == relativeFolder) {
            return connection_.get();
        }
        current_.reset();
        const std::string folder = JoinPath(settings_.ftpDirectory, relativeFolder);
        if (!connection_->SetCurrentDirectory(folder)) {
            // The job's own folder is never made: a mistyped one fails as for a single page.
            if (relativeFolder.empty() ||
                !connection_->SetCurrentDirectory(settings_.ftpDirectory) ||
                !connection_->CreateDirectories(relativeFolder) ||
                !connection_->SetCurrentDirectory(folder)) {
                reason = connection_->LastError();
                return nullptr;
            }
        }
        current_ = relativeFolder;
        return connection_.get();
    }

private:
    void Open() {
        // Control characters would end an FTP command early and start another of the text's
        // choice.
        for (const std::string* field : {&settings_.ftpUser, &settings_.ftpPassword,
                                         &settings_.ftpServer, &settings_.ftpDirectory}) {
            if (HoldsControlCharacter(*field)) {
                throw CInternetException(
                    -1, "The FTP settings hold a control character, which FTP cannot carry.");
            }
        }
        if (const std::string problem = ServerFieldProblem(settings_.ftpServer); !problem.empty()) {
            throw CInternetException(-1, problem);
        }
        session_ =
            std::make_unique<CInternetSession>(QCoreApplication::applicationName().toStdString());
        connection_ = session_->GetFtpConnection(settings_.ftpServer, settings_.ftpUser,
                                                 settings_.ftpPassword, 0, false);
    }

    const JobSettings& settings_;
    std::unique_ptr<CInternetSession> session_;
    std::unique_ptr<CFtpConnection> connection_;
    /// The folder the connection is in, relative to the job's; none before the first change.
    std::optional<std::string> current_;
};

/// What became of one page.
enum class PageResult { Published, Unchanged, Failed };

/// Why a page failed.
struct PageFailure {
    FailureKind kind = FailureKind::Network;
    std::string reason;
};

/// One page of the site, from its source to the server. Failures of the page come back as
/// Failed with `failure` set, or are raised as CFileException; a failed login is raised
/// (CInternetException) to end the run.
PageResult PublishPage(const JobSettings& site, const std::string& relativePath,
                       SiteConnection& connection, UpdateOutcome& outcome, PageFailure& failure) {
    std::string& reason = failure.reason;
    const JobSettings settings = PageSettings(site, relativePath);
    const std::string fileName = NameOf(relativePath);
    UpdateOutcome pageOutcome;
    const std::unique_ptr<CDestinationLock> lock = LockPublishDestination(settings, pageOutcome);
    outcome.notes.insert(outcome.notes.end(), pageOutcome.notes.begin(), pageOutcome.notes.end());
    if (!lock) {
        reason = pageOutcome.reason;
        return PageResult::Failed;
    }
    CPrivatePage page(fileName);
    {
        CFile file;
        OpenSourceFile(file, settings.sourcePath);
        const std::string source = file.ReadWhole();
        file.Close();
        if (!RewritePageInto(site, source, page.Path(), reason)) {
            failure.kind = FailureKind::Pattern;
            return PageResult::Failed;
        }
    }
    std::filesystem::create_directories(settings.targetDirectory);
    page.WriteTarget(JoinPath(settings.targetDirectory, fileName));
    const PageDigest& digest = page.Digest();
    outcome.bytes += static_cast<std::size_t>(digest.size);

    CFtpConnection* remote = connection.In(FolderOf(relativePath), reason);
    if (remote == nullptr) {
        return PageResult::Failed;
    }
    if (site.publish.onlyChanged && LastPublishedPage(settings) == digest) {
        long long remoteSize = -1;
        if (remote->GetFileSize(fileName, remoteSize) && remoteSize == digest.size) {
            return PageResult::Unchanged;
        }
    }
    // From the first byte sent until the page is known to be there, nothing is known of the
    // remote file.
    ForgetPublishedPage(settings);
    remote->RequireLocalFile(page.Identity());
    if (!remote->PutFileAtomically(page.Path(), fileName, &outcome.notes)) {
        reason = remote->LastError();
        return PageResult::Failed;
    }
    try {
        RememberPublishedPage(settings, digest);
    } catch (const CFileException& error) {
        outcome.notes.push_back(relativePath +
                                ": what was published cannot be remembered: " + error.Describe());
    }
    return PageResult::Published;
}

/// How many failed pages the run's reason names.
constexpr std::size_t kFailuresNamed = 10;

/// The run's failure, once every page had its turn: the counts and each failed page.
void SummariseFailures(const std::vector<std::string>& failures, UpdateOutcome& outcome) {
    if (failures.empty()) {
        return;
    }
    const SiteCounts& counts = *outcome.site;
    outcome.reason = std::to_string(counts.failed) + " of " +
                     std::to_string(counts.published + counts.unchanged + counts.failed) +
                     " pages failed (" + std::to_string(counts.published) + " published, " +
                     std::to_string(counts.unchanged) + " unchanged): ";
    // The reason is one line: a run where a thousand pages failed names the first few, and the
    // notes (the run log) name every one.
    const std::size_t named = std::min(failures.size(), kFailuresNamed);
    for (std::size_t index = 0; index < named; ++index) {
        outcome.reason += (index == 0 ? "" : "; ") + failures[index];
    }
    if (failures.size() > named) {
        outcome.reason += "; and " + std::to_string(failures.size() - named) + " more";
    }
}

}  // namespace

bool IsSiteSource(const JobSettings& settings) {
    std::error_code error;
    return !settings.sourcePath.empty() &&
           std::filesystem::is_directory(settings.sourcePath, error);
}

UpdateOutcome RunSiteUpdate(const JobSettings& settings, UpdateTrigger trigger,
                            const StageObserver& onStage) {
    const auto began = std::chrono::steady_clock::now();
    UpdateOutcome outcome;
    outcome.trigger = trigger;
    outcome.sourcePath = settings.sourcePath;
    outcome.started = CurrentTime();
    outcome.site = SiteCounts{};
    SiteCounts& counts = *outcome.site;
    std::vector<std::string> failures;
    const auto fail = [&](const std::string& relativePath, const std::string& reason,
                          FailureKind kind = FailureKind::File) {
        // A network failure decides the kind: a scheduled run is then tried again.
        if (outcome.failure == FailureKind::None || kind == FailureKind::Network) {
            outcome.failure = kind;
        }
        ++counts.failed;
        failures.push_back(relativePath + ": " + reason);
        outcome.notes.push_back(relativePath + ": " + reason);
    };
    if (onStage) {
        onStage(UpdateStage::Reading);
    }
    try {
        const SiteListing listing =
            ListSitePages(settings.sourcePath, {SplitPatternList(settings.publish.include),
                                                SplitPatternList(settings.publish.exclude)});
        for (const SkippedSiteEntry& skipped : listing.skipped) {
            fail(skipped.relativePath, skipped.reason);
        }
        if (!settings.publish.publicUrl.empty()) {
            outcome.notes.push_back(
                "The public address is not checked for a folder of pages; it was left alone");
        }
        if (onStage && !listing.pages.empty()) {
            onStage(UpdateStage::Uploading);
        }
        SiteConnection connection(settings);
        std::optional<std::string> loginFailure;
        for (const std::string& relativePath : listing.pages) {
            if (loginFailure) {
                fail(relativePath, *loginFailure, FailureKind::Network);
                continue;
            }
            PageFailure failure;
            try {
                switch (PublishPage(settings, relativePath, connection, outcome, failure)) {
                    case PageResult::Published:
                        ++counts.published;
                        break;
                    case PageResult::Unchanged:
                        ++counts.unchanged;
                        break;
                    case PageResult::Failed:
                        fail(relativePath, failure.reason, failure.kind);
                        break;
                }
            } catch (const CInternetException& error) {
                // No login: no page can go up, and trying again per page would only wait.
                loginFailure = error.what();
                outcome.refusedPeer = error.refusedPeer();
                fail(relativePath, *loginFailure, FailureKind::Network);
            } catch (const CFileException& error) {
                fail(relativePath, error.Describe());
            } catch (const std::exception& error) {
                // A page too large for the engine, a target folder that cannot be made, or
                // memory running out.
                fail(relativePath, error.what());
            }
        }
        SummariseFailures(failures, outcome);
    } catch (const CFileException& error) {
        outcome.failure = FailureKind::File;
        outcome.reason = error.Describe();
    }
    outcome.duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    return outcome;
}
