#include "workflow/private_page.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/user_folders.h"
#include "transfer/sha256_text.h"

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;

/// "$XDG_STATE_HOME/tidewell/pages", made owner-only. Raises CFileException.
std::string PagesFolder() {
    const std::string state = TidewellStateFolder();
    if (state.empty()) {
        throw CFileException("the state folder", "create",
                             "neither XDG_STATE_HOME nor HOME names a folder");
    }
    const std::string folder = state + "/pages";
    if (!MakeFolders(folder, 0700) || ::chmod(folder.c_str(), 0700) != 0) {
        throw CFileException(folder, "create", errno);
    }
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid()) {
        throw CFileException(folder, "use", "it is not a folder of this user");
    }
    return folder;
}

/// Opens the private page for reading; the descriptor is checked to be the regular file the
/// path names now.
void OpenPage(CFile& file, const std::string& path, FileIdentity* identity) {
    file.Open(path, CFile::modeRead | CFile::modeNoFollow);  // a failed open raises below
    if (!file.IsRegularFile()) {
        throw CFileException(path, "read", "it is not a regular file");
    }
    if (identity != nullptr) {
        *identity = file.Identity();
    }
}

/// Copies `from` into a CFileReplacement of `to`, hashing as it goes; commits only when
/// `accept` takes the digest. Returns the digest.
template <typename Accept>
PageDigest CopyHashing(const std::string& from, const std::string& to, FileIdentity* identity,
                       const Accept& accept) {
    CFile source;
    OpenPage(source, from, identity);
    CFileReplacement copy(to);
    Sha256Stream hash;
    PageDigest digest;
    std::vector<char> block(kBlockBytes);
    for (std::size_t got; (got = source.Read(block.data(), block.size())) != 0;) {
        hash.Add(block.data(), got);
        digest.size += static_cast<long long>(got);
        copy.Write(block.data(), got);
    }
    source.Close();
    digest.sha256 = hash.FinishHex();
    accept(digest);
    copy.Commit();
    return digest;
}

/// Removes the folder `folder` of a run and what it holds.
void RemoveRunFolder(const std::string& folder) {
    if (DIR* directory = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                ::unlink((folder + "/" + name).c_str());
            }
        }
        ::closedir(directory);
    }
    ::rmdir(folder.c_str());
}

/// Removes the folders of runs that ended without removing their own (the program was killed)
/// more than a day ago; a younger one may belong to a run going on in another process.
void RemoveLeftoverRuns(const std::string& pages) {
    constexpr std::time_t kDay = 24 * 60 * 60;
    DIR* directory = ::opendir(pages.c_str());
    if (directory == nullptr) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        struct stat status {};
        if (name.rfind("run.", 0) == 0 && ::lstat((pages + "/" + name).c_str(), &status) == 0 &&
            S_ISDIR(status.st_mode) && now - status.st_mtime > kDay) {
            leftovers.push_back(pages + "/" + name);
        }
    }
    ::closedir(directory);
    for (const std::string& folder : leftovers) {
        RemoveRunFolder(folder);
    }
}

}  // namespace

void RemoveLeftoverPrivatePages() {
    RemoveLeftoverRuns(PagesFolder());
}

CPrivatePage::CPrivatePage(const std::string& fileName, Sweep sweep) {
    const std::string pages = PagesFolder();
    if (sweep == Sweep::Leftovers) {
        RemoveLeftoverRuns(pages);
    }
    std::string pattern = pages + "/run.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw CFileException(pattern, "create", errno);
    }
    folder_ = pattern;
    path_ = folder_ + "/" + fileName;
}

CPrivatePage::~CPrivatePage() {
    // The folder holds the page and, after a write cut short, its temporary file.
    RemoveRunFolder(folder_);
}

void CPrivatePage::WriteTarget(const std::string& targetPath) {
    digest_ = CopyHashing(path_, targetPath, &identity_, [](const PageDigest&) {});
}

void CopyCheckedPage(const std::string& from, const PageDigest& expected, const std::string& to) {
    CopyHashing(from, to, nullptr, [&](const PageDigest& digest) {
        if (digest != expected) {
            throw CFileException(from, "roll back",
                                 "the kept page no longer has the SHA-256 recorded when it was "
                                 "published (it was changed or damaged), so it is not published");
        }
    });
}
