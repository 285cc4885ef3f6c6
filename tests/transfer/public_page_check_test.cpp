// The check of a page's public address against a real web server on 127.0.0.1: the served
// bytes set beside the local page, statuses, redirects and addresses that cannot be reached.
#include "transfer/public_page_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/ftp_test_server.h"
#include "support/http_test_server.h"
#include "support/temporary_directory.h"
#include "support/test_certificates.h"
#include "support/transfer_test_data.h"
#include "tests/transfer/trust_scope.h"

namespace transfer_test {
namespace {

using Verdict = PublicPageCheck::Verdict;

class PublicPageCheckTest : public testing::Test {
protected:
    TemporaryDirectory site;
    TemporaryDirectory local;
    HttpTestServer web{site.path()};
    /// Several of the comparison's pieces long, so that differences fall inside later ones.
    const std::string page = EveryByteValue(300 * 1024 + 5);

    void SetUp() override {
        ASSERT_TRUE(web.running());
        WriteFile(local / "index.htm", page);
    }

    PublicPageCheck Check(const std::string& url) {
        return CheckPublicPage(url, local / "index.htm");
    }
};

TEST_F(PublicPageCheckTest, ServedBytesAreComparedWithTheLocalPage) {
    std::string changed = page;
    changed[200 * 1024 + 3] ^= 0x20;
    const long long size = static_cast<long long>(page.size());
    const struct {
        const char* name;
        std::string served;
        Verdict verdict;
        long long firstDifference;
    } cases[] = {
        {"Identical", page, Verdict::Identical, -1},
        {"OneByteChangedFarIn", changed, Verdict::Different, 200 * 1024 + 3},
        {"ServedIsTheBeginning", page.substr(0, 1000), Verdict::Different, 1000},
        {"ServedGoesOn", page + "<!-- injected -->", Verdict::Different, size},
        {"ServedIsEmpty", "", Verdict::Different, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(site / "index.htm", c.served);
        const PublicPageCheck check = Check(web.Url("index.htm"));
        EXPECT_EQ(check.verdict, c.verdict) << check.reason;
        EXPECT_EQ(check.servedSize, static_cast<long long>(c.served.size()));
        EXPECT_FALSE(check.servedAtLeast);
        EXPECT_EQ(check.localSize, size);
        EXPECT_EQ(check.firstDifference, c.firstDifference);
        EXPECT_EQ(check.httpStatus, 200);
        if (c.verdict == Verdict::Different) {
            EXPECT_EQ(DescribePublicPageProblem(web.Url("index.htm"), check),
                      "The public address \"" + web.Url("index.htm") +
                          "\" serves another page than the one uploaded: " +
                          std::to_string(c.served.size()) + " bytes against the uploaded " +
                          std::to_string(size) + ", the first difference at byte offset " +
                          std::to_string(c.firstDifference));
        }
    }
}

TEST_F(PublicPageCheckTest, RedirectsAreFollowedAndNamed) {
    // The server answers a folder's address without its slash with a redirect to the folder,
    // which serves its index.html.
    std::filesystem::create_directory(site / "news");
    WriteFile(site / "news/index.html", page);
    const PublicPageCheck check = Check(web.Url("news"));
    EXPECT_EQ(check.verdict, Verdict::Identical) << check.reason;
    EXPECT_EQ(check.redirectedTo, web.Url("news/"));
}

TEST_F(PublicPageCheckTest, MissingPagesAndClosedPortsAreUnreachableWithTheirCause) {
    const PublicPageCheck missing = Check(web.Url("gone.htm"));
    EXPECT_EQ(missing.verdict, Verdict::Unreachable);
    EXPECT_EQ(missing.httpStatus, 404);
    EXPECT_EQ(DescribePublicPageProblem(web.Url("gone.htm"), missing),
              "The public address \"" + web.Url("gone.htm") + "\" answered HTTP status 404");

    const std::string closed = "http://" + ClosedPortAddress() + "/index.htm";
    const PublicPageCheck refused = Check(closed);
    EXPECT_EQ(refused.verdict, Verdict::Unreachable);
    EXPECT_EQ(refused.httpStatus, 0);
    const std::string reason = DescribePublicPageProblem(closed, refused);
    EXPECT_EQ(reason.rfind("The public address \"" + closed + "\" cannot be reached: ", 0), 0u)
        << reason;
    EXPECT_NE(reason.find("onnect"), std::string::npos) << reason;
}

TEST_F(PublicPageCheckTest, HttpsIsCheckedAgainstTheTrustedAuthorities) {
    TestCertificateAuthority authority;
    ASSERT_TRUE(authority.ok());
    HttpTestServer secure(site.path(), authority.IssueServerCertificate("127.0.0.1"));
    ASSERT_TRUE(secure.running());
    WriteFile(site / "index.htm", page);
    {
        const TrustScope trust(authority.caFile());
        const PublicPageCheck check = Check(secure.Url("index.htm"));
        EXPECT_EQ(check.verdict, Verdict::Identical) << check.reason;
    }
    // The system's store knows nothing of the test's authority.
    const PublicPageCheck untrusted = Check(secure.Url("index.htm"));
    EXPECT_EQ(untrusted.verdict, Verdict::Unreachable);
    EXPECT_EQ(untrusted.httpStatus, 0);
    EXPECT_NE(untrusted.reason.find("certificate"), std::string::npos) << untrusted.reason;
}

TEST_F(PublicPageCheckTest, ALocalPageReplacedSinceTheUploadIsNotCompared) {
    WriteFile(site / "index.htm", page);
    FileIdentity other;
    other.device = 1;
    other.inode = 1;
    const PublicPageCheck check =
        CheckPublicPage(web.Url("index.htm"), local / "index.htm", &other);
    EXPECT_EQ(check.verdict, Verdict::LocalUnread);
    EXPECT_NE(check.reason.find("no longer the file just written"), std::string::npos)
        << check.reason;
}

TEST(PublicAddressForDisplayTest, APasswordInTheAddressIsNeverShown) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"https://example.org/page.html", "https://example.org/page.html"},
        {"https://editor:s3cret@example.org/a@b", "https://editor:***@example.org/a@b"},
        {"http://editor@example.org:8080/", "http://editor@example.org:8080/"},
        {"http://example.org/login?next=a:b@c", "http://example.org/login?next=a:b@c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PublicAddressForDisplay(c.url), c.shown) << c.url;
    }
}

}  // namespace
}  // namespace transfer_test
