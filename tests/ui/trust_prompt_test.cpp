#include "ui/trust_prompt.h"

#include <gtest/gtest.h>

#include "support/environment_scope.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "workflow/pinned_key.h"

namespace {

/// Answers every trust question with `answer` and records the questions while it lives.
class TrustAnswers {
public:
    explicit TrustAnswers(bool answer)
        : previous_(SetTrustQuestionSink([this, answer](const std::string& question) {
              questions.push_back(question);
              return answer;
          })) {}
    ~TrustAnswers() { SetTrustQuestionSink(previous_); }
    TrustAnswers(const TrustAnswers&) = delete;
    TrustAnswers& operator=(const TrustAnswers&) = delete;

    std::vector<std::string> questions;

private:
    TrustQuestionSink previous_;
};

UntrustedPeer HostKey(const std::string& fingerprint) {
    UntrustedPeer peer;
    peer.kind = UntrustedPeer::Kind::kSshHostKey;
    peer.server = "sftp://127.0.0.1:2222";
    peer.hostAndPort = "127.0.0.1:2222";
    peer.keyType = "ssh-ed25519";
    peer.fingerprint = fingerprint;
    peer.trustEntry = "[127.0.0.1]:2222 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI" + fingerprint;
    return peer;
}

UntrustedPeer Certificate(const std::string& pin) {
    UntrustedPeer peer;
    peer.kind = UntrustedPeer::Kind::kCertificate;
    peer.server = "ftpes://files.example:21";
    peer.hostAndPort = "files.example:21";
    peer.keyType = "certificate public key";
    peer.fingerprint = pin;
    peer.trustEntry = pin;
    return peer;
}

class TrustPromptTest : public testing::Test {
protected:
    TemporaryDirectory home;
    EnvironmentVariableScope homeScope{"HOME", home.path().c_str()};
    std::string settings = home / "Setting.ini";
    MessageBoxRecorder boxes;
};

TEST_F(TrustPromptTest, YesAddsTheHostKeyToKnownHostsAfterShowingItsFingerprint) {
    TrustAnswers answers(true);
    const UntrustedPeer peer = HostKey("SHA256:yesKey");
    EXPECT_TRUE(AskToTrustPeer(nullptr, peer, settings));
    ASSERT_EQ(answers.questions.size(), 1u);
    EXPECT_NE(answers.questions[0].find("ssh-ed25519 SHA256:yesKey"), std::string::npos);
    EXPECT_EQ(ReadFile(home / ".ssh/known_hosts"), peer.trustEntry + "\n");
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{
                                 "The key of 127.0.0.1:2222 is trusted; the next update uses it."});
    // Asked once: the same key does not come back as a question.
    EXPECT_FALSE(AskToTrustPeer(nullptr, peer, settings));
    EXPECT_EQ(answers.questions.size(), 1u);
}

TEST_F(TrustPromptTest, YesPinsTheCertificateKeyForItsServerInTheSettings) {
    TrustAnswers answers(true);
    WriteFile(settings, "[Setting]\r\nFTPS=ftpes://files.example\r\n");
    const UntrustedPeer peer = Certificate("sha256//pinnedKeyBase64=");
    EXPECT_TRUE(AskToTrustPeer(nullptr, peer, settings));
    ASSERT_EQ(answers.questions.size(), 1u);
    EXPECT_NE(answers.questions[0].find("sha256//pinnedKeyBase64="), std::string::npos);
    EXPECT_EQ(PinnedKeyFor("ftpes://FILES.example:21", settings), "sha256//pinnedKeyBase64=");
    // The pin belongs to its server and scheme alone.
    EXPECT_EQ(PinnedKeyFor("ftps://files.example", settings), "");
    EXPECT_EQ(PinnedKeyFor("ftpes://other.example", settings), "");
    EXPECT_NE(ReadFile(settings).find("FTPS=ftpes://files.example"), std::string::npos);
}

TEST_F(TrustPromptTest, NoAndChangedKeysTrustNothing) {
    TrustAnswers answers(false);
    EXPECT_FALSE(AskToTrustPeer(nullptr, HostKey("SHA256:noKey"), settings));
    EXPECT_FALSE(AskToTrustPeer(nullptr, Certificate("sha256//noKey="), settings));
    EXPECT_EQ(answers.questions.size(), 2u);

    TrustAnswers yes(true);
    UntrustedPeer changed = HostKey("SHA256:changedKey");
    changed.changed = true;
    EXPECT_FALSE(AskToTrustPeer(nullptr, changed, settings));
    EXPECT_TRUE(yes.questions.empty());
    EXPECT_FALSE(FileExists(home / ".ssh/known_hosts"));
    EXPECT_FALSE(FileExists(settings));
    EXPECT_TRUE(boxes.texts().empty());
}

}  // namespace
