#pragma once

#include <functional>
#include <string>

#include "transfer/untrusted_peer.h"

class QWidget;

/// The question the user is asked before a server's key is trusted, with its fingerprint.
std::string TrustQuestionText(const UntrustedPeer& peer);

/// Asks the user, on the window's thread, whether to trust the refused server `peer`, showing
/// its fingerprint; on yes trusts it (see TrustPeer: known_hosts, or a pin in the user's pinned
/// keys file) and says that the next run uses it. Each key is asked about once per
/// session, so a schedule that keeps failing does not stack up questions; a changed key is
/// never asked about. Returns true when the key is now trusted.
bool AskToTrustPeer(QWidget* parent, const UntrustedPeer& peer);

/// Answers the questions in place of the user (tests): receives the question's text, returns
/// the answer. An empty sink restores the real question box. Returns the previous sink.
using TrustQuestionSink = std::function<bool(const std::string& question)>;
TrustQuestionSink SetTrustQuestionSink(TrustQuestionSink sink);
