#include "workflow/private_page.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/user_folders.h"
#include "transfer/sha256_text.h"

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;

/// A buffer for copying a file of `length` bytes a block at a time: no larger than the file (a
/// site's pages are small, and a block of fresh memory per page costs more than the copy) and
/// left unfilled, since every byte used is read first.
std::unique_ptr<char[]> CopyBlock(std::uint64_t length, std::size_t& size) {
    size = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, length + 1));
    return std::make_unique_for_overwrite<char[]>(size);
}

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
    std::size_t blockSize = 0;
    const std::unique_ptr<char[]> block = CopyBlock(source.GetLength(), blockSize);
    for (std::size_t got; (got = source.Read(block.get(), blockSize)) != 0;) {
        hash.Add(block.get(), got);
        digest.size += static_cast<long long>(got);
        copy.Write(block.get(), got);
    }
    source.Close();
    digest.sha256 = hash.FinishHex();
    accept(digest);
    copy.Commit();
    return digest;
}

/// Whether `target` is the user's own regular file (not a link) holding exactly the bytes of the
/// private page `from`: then the page's digest and identity are set and nothing needs writing.
/// Any doubt (no such file, another owner, a read that fails) is false: the target is written.
bool TargetHoldsPage(const std::string& from, const std::string& target, PageDigest& digest,
                     FileIdentity& identity) {
    // Non-blocking and never through a link: the target folder may be written by others, who
    // could leave a pipe or a link at the target's name.
    const int descriptor = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status {};
    CFile page;
    OpenPage(page, from, &identity);
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid() ||
        static_cast<std::uint64_t>(status.st_size) != page.GetLength()) {
        return false;
    }
    Sha256Stream hash;
    PageDigest read;
    std::size_t blockSize = 0;
    const std::unique_ptr<char[]> pageBlock = CopyBlock(page.GetLength(), blockSize);
    const std::unique_ptr<char[]> targetBlock = CopyBlock(page.GetLength(), blockSize);
    for (std::size_t got; (got = page.ReadFully(pageBlock.get(), blockSize)) != 0;) {
        std::size_t have = 0;
        while (have < got) {
            const ssize_t more = ::read(descriptor, targetBlock.get() + have, got - have);
            if (more <= 0) {
                return false;
            }
            have += static_cast<std::size_t>(more);
        }
        if (std::memcmp(pageBlock.get(), targetBlock.get(), got) != 0) {
            return false;
        }
        hash.Add(pageBlock.get(), got);
        read.size += static_cast<long long>(got);
    }
    char extra = 0;
    if (::read(descriptor, &extra, 1) != 0) {
        return false;  // the target grew while it was read
    }
    read.sha256 = hash.FinishHex();
    digest = read;
    return true;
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
    // A target that already holds the page is left as it is: a run that changes nothing writes
    // nothing, and tools that copy the target folder on see nothing new.
    if (TargetHoldsPage(path_, targetPath, digest_, identity_)) {
        return;
    }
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
