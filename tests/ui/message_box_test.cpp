// The real message box: file names and server replies show as their own characters.
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>

namespace {

TEST(MessageBoxTest, ShowsTextThatLooksLikeMarkupAsItIs) {
    // An empty sink is set so AfxMessageBox opens the real box below; the returned sink is put
    // back once the box has closed.
    const MessageBoxSink previous = SetMessageBoxSink({});
    const QString text =
        QStringLiteral("The file \"<b>page</b>.html\" cannot be opened: 550 <i>no</i>");
    // Qt's automatic detection would take this text as rich text, so the test only proves the
    // box's choice of format if this holds.
    ASSERT_TRUE(Qt::mightBeRichText(text));
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer poll;
    // AfxMessageBox blocks inside the modal box's own loop, so a 10 ms timer reads the box's
    // format and text and accepts it; without accept the call would never return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            shown = box->text();
            box->accept();
        }
    });
    poll.start(10);
    AfxMessageBox(text.toStdString());
    poll.stop();
    SetMessageBoxSink(previous);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

}  // namespace
