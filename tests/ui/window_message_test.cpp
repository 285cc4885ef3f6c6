#include "ui/window_message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "resources/resource_ids.h"
#include "support/event_loop.h"
#include "ui/dialog.h"

namespace {

/// A dialog that records the messages it receives and the thread they ran on.
class RecordingDialog : public CDialog {
public:
    RecordingDialog() : CDialog(IDD_ABOUTBOX) {}
    unsigned lastMessage = 0;
    std::string lastText;
    std::thread::id handlerThread;

protected:
    LRESULT OnMessage(unsigned message, WPARAM wParam, LPARAM) override {
        lastMessage = message;
        lastText = reinterpret_cast<const char*>(wParam);
        handlerThread = std::this_thread::get_id();
        return 7;
    }
};

TEST(WindowMessageTest, WorkerMessageRunsOnTheWindowsThreadAndWaitsForTheHandler) {
    RecordingDialog dialog;
    dialog.setWindowTitle("Receiver");
    const std::string text = "Completed";
    std::atomic<LRESULT> result = 0;
    std::atomic<bool> sent = false;
    std::thread worker([&] {
        result = SendMessageToWindow("Receiver", WM_USER + 99,
                                     reinterpret_cast<WPARAM>(text.c_str()), 0);
        sent = true;
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.lastMessage != 0; }));
    worker.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(dialog.lastMessage, WM_USER + 99);
    EXPECT_EQ(dialog.lastText, "Completed");
    EXPECT_EQ(dialog.handlerThread, std::this_thread::get_id());
}

TEST(WindowMessageTest, MessageToAnUnknownTitleIsLost) {
    RecordingDialog dialog;
    dialog.setWindowTitle("Receiver");
    std::atomic<LRESULT> result = -1;
    std::thread worker([&] { result = SendMessageToWindow("Nobody", WM_USER, 0, 0); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return result != -1; }));
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialog.lastMessage, 0u);
}

}  // namespace
