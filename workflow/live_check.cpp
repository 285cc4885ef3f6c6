#include "workflow/live_check.h"

#include "transfer/public_page_check.h"

namespace {

/// `text` with its first letter made small, to go on after a comma.
std::string LowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

}  // namespace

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
    // The upload itself went through: what failed is the proof that the public sees it.
    outcome.reason =
        "The upload went through, but " + LowerFirst(DescribePublicPageProblem(url, check));
}
