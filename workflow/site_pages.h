#pragma once

#include <string>
#include <vector>

/// Which files of a site folder are its pages. Each list holds glob patterns (`*`, `?`, `[...]`):
/// a pattern without "/" is matched on the file's name, one with "/" on its path relative to the
/// folder ("news/*.html"), where `*` stops at "/".
struct SitePatterns {
    /// The files picked; empty stands for kDefaultSiteInclude.
    std::vector<std::string> include;
    /// Files, and folders (with everything below them), left out although included.
    std::vector<std::string> exclude;
};

/// The pages a site folder publishes when the job names no INCLUDE.
inline constexpr const char* kDefaultSiteInclude = "*.html *.htm";

/// The patterns of a space-separated list such as "*.html *.htm"; empty entries are dropped.
std::vector<std::string> SplitPatternList(const std::string& list);

/// Something below the site folder that would have been picked but cannot be: a symbolic link
/// (never followed, so nothing outside the folder is ever read through one), a folder that
/// cannot be listed, a page that cannot be read, or something that is not a regular file.
struct SkippedSiteEntry {
    std::string relativePath;
    /// One line: why it was skipped.
    std::string reason;
};

/// The pages picked below a site folder.
struct SiteListing {
    /// Paths relative to the folder ("index.html", "news/2026.html"), in byte order.
    std::vector<std::string> pages;
    /// What was skipped, in byte order of the paths.
    std::vector<SkippedSiteEntry> skipped;
};

/// Walks `folder` and every folder below it (never through a symbolic link) and lists the
/// regular files the patterns pick. Hidden files and folders (a name starting with ".") are never
/// pages; an excluded folder is not entered; files not picked are not looked at; a symbolic link
/// that is picked or leads to a folder is skipped with its reason. Raises CFileException
/// when `folder` itself cannot be listed or is not a folder.
SiteListing ListSitePages(const std::string& folder, const SitePatterns& patterns);
