// A dialog takes window messages under its caption for as long as it exists.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "resources/resource_ids.h"
#include "support/event_loop.h"
#include "ui/dialog.h"

namespace {

// Answers every message with 7 and keeps its number, so a test can tell that a message reached
// this dialog's own handler and what that handler returned.
class RecordingDialog : public CDialog {
public:
    RecordingDialog() : CDialog(IDD_ABOUTBOX) {}
    unsigned lastMessage = 0;

protected:
    LRESULT OnMessage(unsigned message, WPARAM, LPARAM) override {
        lastMessage = message;
        return 7;
    }
};

TEST(DialogMessageTest, AWorkersMessageReachesTheDialogByItsCaption) {
    RecordingDialog dialog;
    dialog.setWindowTitle("Receiver");
    EXPECT_EQ(FindWindowByTitle("Receiver"), &dialog);
    // Starts at -1, which OnMessage never returns, so the wait below can tell when the worker's
    // send has come back.
    std::atomic<LRESULT> result = -1;
    std::thread worker([&] { result = SendMessageToWindow("Receiver", WM_USER + 5, 0, 0); });
    // The worker blocks in SendMessageToWindow while this thread runs the event loop that delivers
    // the message to the dialog; the wait ends once the handler's 7 is stored.
    ASSERT_TRUE(ProcessEventsUntil([&] { return result != -1; }));
    worker.join();
    EXPECT_EQ(result, 7);
    EXPECT_EQ(dialog.lastMessage, WM_USER + 5);
}

TEST(DialogMessageTest, ADestroyedDialogIsNoLongerFound) {
    auto dialog = std::make_unique<RecordingDialog>();
    dialog->setWindowTitle("Short-lived");
    ASSERT_NE(FindWindowByTitle("Short-lived"), nullptr);
    // Destroying the dialog must drop it from the caption lookup, so a later send cannot reach a
    // freed dialog.
    dialog.reset();
    EXPECT_EQ(FindWindowByTitle("Short-lived"), nullptr);
}

}  // namespace
