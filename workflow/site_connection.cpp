#include "workflow/site_connection.h"

#include <QCoreApplication>

#include "transfer/ftp_failure_reason.h"
#include "transfer/ftp_url.h"

SiteConnection::SiteConnection(const JobSettings& settings) : settings_(settings) {}

SiteConnection::~SiteConnection() {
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
    if (current_ && *current_ == relativeFolder) {
        return connection_.get();
    }
    current_.reset();
    const std::string folder = JoinSitePath(settings_.ftpDirectory, relativeFolder);
    if (!connection_->SetCurrentDirectory(folder)) {
        // The job's own folder is never made: a mistyped one fails as for a single page.
        if (!make || relativeFolder.empty() ||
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

const std::vector<RemoteEntry>* SiteConnection::Listing(const std::string& relativeFolder,
                                                        std::vector<std::string>& notes) {
    const auto known = listings_.find(relativeFolder);
    if (known != listings_.end()) {
        return known->second ? &*known->second : nullptr;
    }
    std::optional<std::vector<RemoteEntry>>& listing = listings_[relativeFolder];
    std::string reason;
    CFtpConnection* remote = In(relativeFolder, reason, false);
    std::vector<RemoteEntry> entries;
    if (remote != nullptr && remote->ListFolder(entries, &notes)) {
        listing = std::move(entries);
        return &*listing;
    }
    notes.push_back("The remote folder " +
                    QuotedName(JoinSitePath(settings_.ftpDirectory, relativeFolder)) +
                    " was not listed: " + (remote != nullptr ? remote->LastError() : reason));
    return nullptr;
}

SiteConnection::RemoteLookup SiteConnection::Lookup(const std::string& relativePath,
                                                    std::vector<std::string>& notes) {
    using State = RemoteLookup::State;
    RemoteLookup lookup;
    std::string folder;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = relativePath.find('/', start);
        const std::string name = relativePath.substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        const std::vector<RemoteEntry>* listing = Listing(folder, notes);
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
        if (slash == std::string::npos) {
            lookup.state = State::Found;
            lookup.entry = *found;
            return lookup;
        }
        folder = JoinSitePath(folder, name);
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
