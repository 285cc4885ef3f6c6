#include "ui/trust_prompt.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/environment_scope.h"
#include "support/message_box_recorder.h"
#include "support/temporary_directory.h"
#include "transfer/pinned_keys.h"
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
    peer.trustEntry =
        "[127.0.0.1]:2222 ssh-ed25519 "
        "AAAAC3NzaC1lZDI1NTE5AAAAIAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g";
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
    EnvironmentVariableScope configScope{"XDG_CONFIG_HOME", (home / "config").c_str()};
    std::string pinnedKeys = home / "config/tidewell/pinned-keys";
    MessageBoxRecorder boxes;
};

TEST_F(TrustPromptTest, YesAddsTheHostKeyToKnownHostsAfterShowingItsFingerprint) {
    TrustAnswers answers(true);
    const UntrustedPeer peer = HostKey("SHA256:yesKey");
    EXPECT_TRUE(AskToTrustPeer(nullptr, peer));
    ASSERT_EQ(answers.questions.size(), 1u);
    EXPECT_NE(answers.questions[0].find("ssh-ed25519 SHA256:yesKey"), std::string::npos);
    EXPECT_EQ(ReadFile(home / ".ssh/known_hosts"), peer.trustEntry + "\n");
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{
                                 "The key of 127.0.0.1:2222 is trusted; the next update uses it."});
    // Asked once: the same key does not come back as a question.
    EXPECT_FALSE(AskToTrustPeer(nullptr, peer));
    EXPECT_EQ(answers.questions.size(), 1u);
}

TEST_F(TrustPromptTest, YesPinsTheCertificateKeyForItsServerInTheUsersOwnFile) {
    TrustAnswers answers(true);
    const std::string pin = "sha256//ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CBgoM=";
    const UntrustedPeer peer = Certificate(pin);
    EXPECT_TRUE(AskToTrustPeer(nullptr, peer));
    ASSERT_EQ(answers.questions.size(), 1u);
    EXPECT_NE(answers.questions[0].find(pin), std::string::npos);
    EXPECT_NE(answers.questions[0].find(pinnedKeys), std::string::npos);
    EXPECT_EQ(ReadFile(pinnedKeys), "ftpes://files.example:21 " + pin + "\n");
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(pinnedKeys).permissions() & perms::all,
              perms::owner_read | perms::owner_write);
    EXPECT_EQ(std::filesystem::status(home / "config/tidewell").permissions() & perms::all,
              perms::owner_all);
    EXPECT_EQ(LookUpPinnedKey("ftpes://FILES.example:21").key, pin);
    // The pin belongs to its server and scheme alone.
    EXPECT_EQ(LookUpPinnedKey("ftps://files.example").key, "");
    EXPECT_EQ(LookUpPinnedKey("ftpes://other.example").key, "");
}

TEST_F(TrustPromptTest, NoAndChangedKeysTrustNothing) {
    TrustAnswers answers(false);
    EXPECT_FALSE(AskToTrustPeer(nullptr, HostKey("SHA256:noKey")));
    EXPECT_FALSE(AskToTrustPeer(nullptr, Certificate("sha256//noKey=")));
    EXPECT_EQ(answers.questions.size(), 2u);

    TrustAnswers yes(true);
    UntrustedPeer changed = HostKey("SHA256:changedKey");
    changed.changed = true;
    EXPECT_FALSE(AskToTrustPeer(nullptr, changed));
    UntrustedPeer revoked = HostKey("SHA256:revokedKey");
    revoked.changed = true;
    revoked.revoked = true;
    EXPECT_FALSE(AskToTrustPeer(nullptr, revoked));
    EXPECT_TRUE(yes.questions.empty());
    EXPECT_FALSE(FileExists(home / ".ssh/known_hosts"));
    EXPECT_FALSE(FileExists(pinnedKeys));
    EXPECT_TRUE(boxes.texts().empty());
}

}  // namespace
