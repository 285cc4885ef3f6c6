#pragma once

#include <functional>
#include <string>

/// The look of a message box; both kinds have one OK button.
enum class MessageBoxIcon { Information, Error };

/// Receives the message boxes instead of the screen (tests record them).
using MessageBoxSink = std::function<void(const std::string& text, MessageBoxIcon icon)>;

/// Shows `text` (UTF-8 bytes) in a modal message box with an OK button and returns IDOK once the
/// user closed it. While a sink is installed the text goes to the sink and nothing is shown.
int AfxMessageBox(const std::string& text, MessageBoxIcon icon = MessageBoxIcon::Information);

/// Shows string resource `stringId` as AfxMessageBox does.
int AfxMessageBox(int stringId, MessageBoxIcon icon = MessageBoxIcon::Information);

/// Installs `sink` (an empty one restores the real boxes) and returns the previous sink.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);
