/*
 * Derives one page's paths, settings and public address from a site's settings and the page's path
 * relative to the site folder. SitePageSettings starts from a default JobSettings, copies the
 * site's shared fields, and points the source, target folder and remote folder at the page's own.
 * It also sets the public address through SitePageAddress. Any field it does not copy keeps its
 * default value.
 */
#include "workflow/site_page_settings.h"

#include "transfer/ftp_url.h"

std::string JoinSitePath(const std::string& base, const std::string& relative) {
    if (relative.empty()) {
        return base;
    }
    if (base.empty()) {
        return relative;
    }
    // Adds a "/" only when `base` lacks one: "a" and "b" give "a/b", and "a/" and "b" give "a/b"
    // too.
    return base.back() == '/' ? base + relative : base + "/" + relative;
}

std::string SiteFolderOf(const std::string& relativePath) {
    const std::size_t slash = relativePath.rfind('/');
    // "news/one.html" gives "news" and "one.html" gives "", so all top-level pages share the empty
    // folder.
    return slash == std::string::npos ? std::string() : relativePath.substr(0, slash);
}

std::string SiteNameOf(const std::string& relativePath) {
    const std::size_t slash = relativePath.rfind('/');
    return slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
}

JobSettings SitePageSettings(const JobSettings& site, const std::string& relativePath) {
    JobSettings page;
    page.ftpUser = site.ftpUser;
    page.ftpServer = site.ftpServer;
    page.publish = site.publish;
    page.job = site.job;
    page.settingsPath = site.settingsPath;
    const std::string folder = SiteFolderOf(relativePath);
    page.sourcePath = JoinSitePath(site.sourcePath, relativePath);
    page.targetDirectory = JoinSitePath(site.targetDirectory, folder);
    page.ftpDirectory = JoinSitePath(site.ftpDirectory, folder);
    page.publish.publicUrl = SitePageAddress(site.publish.publicUrl, relativePath);
    return page;
}

std::string SitePageAddress(const std::string& base, const std::string& relativePath) {
    if (base.empty()) {
        return base;
    }
    std::string address = base.back() == '/' ? base : base + "/";
    std::size_t start = 0;
    // The `<=` bound lets a path without "/" still be encoded as one segment. The text after the
    // last "/" is encoded as well. Only the parts are encoded; the "/" between them is added
    // literally.
    while (start <= relativePath.size()) {
        const std::size_t slash = std::min(relativePath.find('/', start), relativePath.size());
        address += EncodeUrlSegment(relativePath.substr(start, slash - start));
        if (slash < relativePath.size()) {
            address += '/';
        }
        start = slash + 1;
    }
    return address;
}

std::string SiteBaseAddressProblem(const std::string& base) {
    // A page's path can only be appended to a base that ends in its path part, so "?" or "#"
    // anywhere rejects the base.
    if (base.find_first_of("?#") != std::string::npos) {
        return "the public address " + base +
               " holds a query or a fragment; for a folder of pages it is the base address "
               "each page's path follows";
    }
    return {};
}
