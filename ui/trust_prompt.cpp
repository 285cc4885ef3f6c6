/*
 * Asks the user whether to trust a server key that was refused, and trusts it on yes.
 * AskToTrustPeer first drops changed keys, keys without a fingerprint and keys already asked about
 * in this session. It then builds the question with TrustQuestionText and hands it to Ask, which
 * uses the installed sink when there is one and otherwise a modal warning box. A yes goes on to
 * TrustPeer, and a message box reports how that went. The sink and the set of asked keys are
 * function-local statics shared by every call.
 */
#include "ui/trust_prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <set>

#include "platform/byte_text.h"
#include "transfer/pinned_keys.h"
#include "ui/message_box.h"
#include "workflow/pinned_key.h"

namespace {

// Empty until SetTrustQuestionSink installs one; an empty function tests false, so Ask falls back
// to the real box.
TrustQuestionSink& CurrentSink() {
    static TrustQuestionSink sink;
    return sink;
}

/// The keys already asked about in this session, whatever the answer.
std::set<std::string>& AskedKeys() {
    static std::set<std::string> asked;
    return asked;
}

bool Ask(QWidget* parent, const std::string& question) {
    if (const TrustQuestionSink& sink = CurrentSink()) {
        return sink(question);
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), FromBytes(question),
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Trusting must be a choice: Enter and Esc both keep the key untrusted.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

std::string TrustQuestionText(const UntrustedPeer& peer) {
    if (peer.kind == UntrustedPeer::Kind::kSshHostKey) {
        return "The SSH host key of " + peer.hostAndPort +
               " is not known.\n\nIts fingerprint is:\n" + peer.keyType + " " + peer.fingerprint +
               "\n\nTrust this key only if it matches the fingerprint the server's owner "
               "gives you. Add it to ~/.ssh/known_hosts and connect from now on?";
    }
    return "The certificate of " + peer.hostAndPort +
           " is not trusted.\n\nThe SHA-256 of its public key is:\n" + peer.fingerprint +
           "\n\nTrust this key only if it matches the one the server's owner gives you. Trust "
           "this key for " +
           peer.server + " from now on? It is kept in " + PinnedKeysPath() + ".";
}

bool AskToTrustPeer(QWidget* parent, const UntrustedPeer& peer) {
    // The set's entry is the server and the fingerprint joined by a space, inserted before asking;
    // insert's second is false for a pair already there, so the same key is not asked about again,
    // whatever the first answer was.
    if (peer.changed || peer.fingerprint.empty() ||
        !AskedKeys().insert(peer.server + " " + peer.fingerprint).second) {
        return false;
    }
    if (!Ask(parent, TrustQuestionText(peer))) {
        return false;
    }
    const std::string problem = TrustPeer(peer);
    if (!problem.empty()) {
        AfxMessageBox("The key could not be trusted: " + problem, MessageBoxIcon::Error);
        return false;
    }
    AfxMessageBox("The key of " + peer.hostAndPort + " is trusted; the next update uses it.");
    return true;
}

TrustQuestionSink SetTrustQuestionSink(TrustQuestionSink sink) {
    TrustQuestionSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}
