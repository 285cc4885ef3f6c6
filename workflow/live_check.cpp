#include "workflow/live_check.h"

#include "transfer/public_page_check.h"

void CheckPageIsLive(const JobSettings& settings, const std::string& pagePath,
                     const FileIdentity& written, UpdateOutcome& outcome) {
    const std::string& url = settings.publish.publicUrl;
    if (url.empty() || !outcome.Completed()) {
        return;
    }
    const PublicPageCheck check = CheckPublicPage(url, pagePath, &written);
    if (check.verdict == PublicPageCheck::Verdict::Identical) {
        outcome.liveAddress = PublicAddressForDisplay(url);
        return;
    }
    outcome.failure = check.verdict == PublicPageCheck::Verdict::LocalUnread ? FailureKind::File
                                                                             : FailureKind::Network;
    outcome.reason = DescribePublicPageProblem(url, check);
}
