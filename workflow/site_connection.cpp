/*
 * Keeps one FTP login of a site run and moves it between remote folders below the job's folder,
 * judging each folder on the way by listings that the run's logins share. In logs in lazily
 * through the shared gate, checks the way with WayIsClear, then changes to the folder or makes it.
 * Listing gets a folder's entries through SiteListings, itself calling In without making folders,
 * and Lookup walks the same listings to say what sits at a page's path. current_ remembers the
 * connection's folder, so asking for the same folder again sends no command.
 */
#include "workflow/site_connection.h"

#include <QCoreApplication>
#include <algorithm>

#include "transfer/ftp_failure_reason.h"
#include "transfer/ftp_url.h"

SiteConnection::SiteConnection(const JobSettings& settings, SiteListings& listings,
                               SiteLoginGate& logins)
    : settings_(settings),
      listings_(listings),
      logins_(logins),
      agentName_(QCoreApplication::applicationName().toStdString()) {}

SiteConnection::~SiteConnection() {
    // The connection is closed before the session it was opened from.
    if (connection_) {
        connection_->Close();
    }
    if (session_) {
        session_->Close();
    }
}

CFtpConnection* SiteConnection::In(const std::string& relativeFolder, std::string& reason,
                                   bool make) {
    if (!connection_) {
        Open();
    }
    // Asking again for the folder the connection is already in returns at once: no command is sent
    // and no check is repeated.
    if (current_ && *current_ == relativeFolder) {
        return connection_.get();
    }
    // The job's own folder (an empty relativeFolder) is not checked, since there is no listing
    // above it to judge it by.
    if (!relativeFolder.empty() && !WayIsClear(relativeFolder, reason)) {
        return nullptr;
    }
    // current_ is cleared before the change, so a failed change never leaves the old folder
    // recorded as current.
    current_.reset();
    const std::string folder = JoinSitePath(settings_.ftpDirectory, relativeFolder);
    if (!connection_->SetCurrentDirectory(folder)) {
        // The job's own folder is never made: a mistyped one fails as for a single page.
        if (!make || relativeFolder.empty() ||
            !connection_->SetCurrentDirectory(settings_.ftpDirectory) ||
            !connection_->CreateDirectories(relativeFolder) ||
            !connection_->SetCurrentDirectory(folder)) {
            // On a failed change with `make`, the connection goes back to the job's folder, asks
            // CreateDirectories for relativeFolder and changes again; if any of these steps fails,
            // the server's last error becomes the reason.
            reason = connection_->LastError();
            return nullptr;
        }
    }
    current_ = relativeFolder;
    return connection_.get();
}

bool SiteConnection::WayIsClear(const std::string& relativeFolder, std::string& reason) {
    std::string parent;
    std::size_t start = 0;
    while (true) {
        // Walks relativeFolder one name at a time: for "news/local" it judges "news" in the
        // listing of the job's folder, then "local" in the listing of "news".
        const std::size_t slash = relativeFolder.find('/', start);
        const std::string name = relativeFolder.substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        const std::string folder = JoinSitePath(parent, name);
        const std::string shown = QuotedName(JoinSitePath(settings_.ftpDirectory, folder));
        const std::vector<RemoteEntry>* listing = Listing(parent);
        if (listing == nullptr) {
            reason = "The remote folder " +
                     QuotedName(JoinSitePath(settings_.ftpDirectory, parent)) +
                     " could not be listed, so whether " + shown +
                     " is a folder or a link is not known; pages are not uploaded through it";
            return false;
        }
        const auto entry = std::find_if(listing->begin(), listing->end(),
                                        [&](const RemoteEntry& e) { return e.name == name; });
        if (entry == listing->end()) {
            // Missing when listed: made as needed, by this login or another of the run.
            return true;
        }
        if (entry->kind == RemoteEntry::Kind::Link) {
            reason = shown + " is a link on the server; pages are not uploaded through it";
            return false;
        }
        if (entry->kind != RemoteEntry::Kind::Folder) {
            reason = shown + " on the server is not a folder; pages are not uploaded into it";
            return false;
        }
        // The last name is listed as a folder, so every name on the way is a folder.
        if (slash == std::string::npos) {
            return true;
        }
        parent = folder;
        start = slash + 1;
    }
}

const std::vector<RemoteEntry>* SiteConnection::Listing(const std::string& relativeFolder) {
    // The lambda lists the folder for SiteListings. It calls In with make false, so listing never
    // creates a folder, and In may in turn list the parents on the way. On failure a note carries
    // the reason to the run log, and the empty optional marks the folder as not listed.
    return listings_.Get(relativeFolder, [&](std::vector<std::string>& notes) {
        std::optional<std::vector<RemoteEntry>> listing;
        std::string reason;
        CFtpConnection* remote = In(relativeFolder, reason, false);
        std::vector<RemoteEntry> entries;
        if (remote != nullptr && remote->ListFolder(entries, &notes)) {
            listing = std::move(entries);
            return listing;
        }
        notes.push_back("The remote folder " +
                        QuotedName(JoinSitePath(settings_.ftpDirectory, relativeFolder)) +
                        " was not listed: " + (remote != nullptr ? remote->LastError() : reason));
        return listing;
    });
}

SiteConnection::RemoteLookup SiteConnection::Lookup(const std::string& relativePath) {
    using State = RemoteLookup::State;
    RemoteLookup lookup;
    std::string folder;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = relativePath.find('/', start);
        const std::string name = relativePath.substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        const std::vector<RemoteEntry>* listing = Listing(folder);
        if (listing == nullptr) {
            lookup.why = "the remote folder " +
                         QuotedName(JoinSitePath(settings_.ftpDirectory, folder)) +
                         " could not be listed";
            return lookup;
        }
        const RemoteEntry* found = nullptr;
        for (const RemoteEntry& entry : *listing) {
            if (entry.name == name) {
                found = &entry;
                break;
            }
        }
        if (found == nullptr) {
            lookup.state = State::Missing;
            return lookup;
        }
        // The last name counts as Found whatever its kind, a link included; only the names before
        // it must be folders to go down through.
        if (slash == std::string::npos) {
            lookup.state = State::Found;
            lookup.entry = *found;
            return lookup;
        }
        folder = JoinSitePath(folder, name);
        // For "a/b.html" where "a" is listed as a link, `why` names the quoted job folder joined
        // with "a" as "a link", and the state stays Unknown.
        if (found->kind != RemoteEntry::Kind::Folder) {
            lookup.why = QuotedName(JoinSitePath(settings_.ftpDirectory, folder)) +
                         " on the server is " +
                         (found->kind == RemoteEntry::Kind::Link ? "a link" : "not a folder");
            return lookup;
        }
        start = slash + 1;
    }
}

void SiteConnection::Open() {
    // The field checks and the login both run inside the callable given to the gate's LogIn, so a
    // bad field raises from the same call as a refused login.
    logins_.LogIn([&] {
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
        // session_ takes the session only after a connection came back; if GetFtpConnection
        // raises, the local session is destroyed when the lambda's scope ends.
        auto session = std::make_unique<CInternetSession>(agentName_);
        connection_ = session->GetFtpConnection(settings_.ftpServer, settings_.ftpUser,
                                                settings_.ftpPassword, 0, false);
        session_ = std::move(session);
    });
}
