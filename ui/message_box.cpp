/*
 * Sends message boxes either to an installed sink function or to a modal Qt box showing plain
 * text, and returns IDOK either way. The sink is a function-local static, so it exists on first
 * use, and SetMessageBoxSink swaps it and returns the old one so that a caller can put it back.
 */
#include "ui/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/byte_text.h"
#include "resources/resource_ids.h"
#include "resources/string_table.h"

namespace {

MessageBoxSink& CurrentSink() {
    static MessageBoxSink sink;
    return sink;
}

}  // namespace

int AfxMessageBox(const std::string& text, MessageBoxIcon icon) {
    // An empty std::function tests false, so the real box appears only while no sink is installed.
    if (const MessageBoxSink& sink = CurrentSink()) {
        sink(text, icon);
        return IDOK;
    }
    QMessageBox box(
        icon == MessageBoxIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
        QApplication::applicationName(), FromBytes(text), QMessageBox::Ok,
        QApplication::activeWindow());
    // File names, server replies and job names are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return IDOK;
}

int AfxMessageBox(int stringId, MessageBoxIcon icon) {
    const std::string text = LoadResourceString(stringId);
    return AfxMessageBox(
        text.empty() ? text
                     : QCoreApplication::translate("StringTable", text.c_str()).toStdString(),
        icon);
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
    MessageBoxSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}
