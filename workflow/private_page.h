#pragma once

#include <string>

#include "platform/file_replacement.h"
#include "workflow/published_page.h"

/// How a private page is written: it lives only as long as its run, and a crash ends the run with
/// it, so waiting for the disk would buy nothing. The target file and the history are synced.
constexpr CFileReplacement::Durability kPrivatePageDurability =
    CFileReplacement::Durability::Transient;

/// The page of one run, kept where only the user can write: a folder of its own (mode 0700)
/// under the state folder. Its bytes are the ones hashed, uploaded, compared with the public
/// address and kept in the history; the target file, in a folder others may write, is written
/// from it and never read back. The folder and the page go when the object does.
class CPrivatePage {
public:
    /// Whether making a page first removes what runs killed long ago left behind.
    enum class Sweep {
        Leftovers,  ///< removes them (see RemoveLeftoverPrivatePages): a run of one page
        None,       ///< leaves them: a run of many pages removes them once, before the first
    };

    /// Makes the run's folder, first removing the folders that runs left more than a day ago
    /// unless `sweep` says otherwise. Raises CFileException when it cannot be made.
    explicit CPrivatePage(const std::string& fileName, Sweep sweep = Sweep::Leftovers);
    ~CPrivatePage();
    CPrivatePage(const CPrivatePage&) = delete;
    CPrivatePage& operator=(const CPrivatePage&) = delete;

    /// Where the page is to be written (by path, in one step: see CFileReplacement).
    const std::string& Path() const { return path_; }

    /// Once the page is written: copies it into `targetPath` in one step, hashing the bytes as
    /// they are copied, and keeps its digest and identity. A target that is already the user's
    /// own regular file with exactly these bytes is left untouched (its time too). Raises
    /// CFileException.
    void WriteTarget(const std::string& targetPath);

    /// The page's digest and which file holds it; valid after WriteTarget.
    const PageDigest& Digest() const { return digest_; }
    const FileIdentity& Identity() const { return identity_; }

private:
    std::string folder_;
    std::string path_;
    PageDigest digest_;
    FileIdentity identity_;
};

/// Removes the private folders of runs that ended without removing their own (the program was
/// killed) more than a day ago; a younger one may belong to a run going on in another process.
/// Raises CFileException when the folder of private pages cannot be made.
void RemoveLeftoverPrivatePages();

/// Copies the file at `from` into a new page at `to` (replaced in one step), checking that its
/// bytes have the digest `expected`. A mismatch removes nothing, writes nothing at `to` and
/// raises CFileException naming `from`.
void CopyCheckedPage(const std::string& from, const PageDigest& expected, const std::string& to);
