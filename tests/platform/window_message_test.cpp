/*
 * Tests handing messages to windows found by their title. A RecordingWindow registers itself while
 * it lives. A worker thread sends through SendMessageToWindow while the main thread pumps events
 * with ProcessEventsUntil, so the handler runs on the main thread and its return value reaches the
 * sender. Lookup is also checked for preferring a visible window, for exact case and for
 * forgetting destroyed windows.
 */
#include "platform/window_message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/event_loop.h"

namespace {

/// A window that records the messages it receives and the thread they ran on; it registers
/// itself for its lifetime, as a dialog does.
class RecordingWindow : public CMessageWindow {
public:
    RecordingWindow(std::string title, bool visible) : title_(std::move(title)), visible_(visible) {
        RegisterMessageWindow(this);
    }
    ~RecordingWindow() { UnregisterMessageWindow(this); }

    std::string MessageWindowTitle() const override { return title_; }
    bool IsMessageWindowVisible() const override { return visible_; }
    LRESULT ReceiveMessage(unsigned message, WPARAM wParam, LPARAM) override {
        lastMessage = message;
        // wParam carries a pointer to a C string, and 0 stands for no text. The sender's string is
        // read while the sender still waits.
        lastText = wParam == 0 ? "" : reinterpret_cast<const char*>(wParam);
        handlerThread = std::this_thread::get_id();
        // A fixed result, so the test can see the handler's return value reach the sender.
        return 7;
    }

    unsigned lastMessage = 0;
    std::string lastText;
    std::thread::id handlerThread;

private:
    std::string title_;
    bool visible_;
};

TEST(WindowMessageTest, WorkerMessageRunsOnTheWindowsThreadAndWaitsForTheHandler) {
    RecordingWindow window("Receiver", true);
    const std::string text = "Completed";
    std::atomic<LRESULT> result = 0;
    std::atomic<bool> sent = false;
    std::thread worker([&] {
        result = SendMessageToWindow("Receiver", WM_USER + 99,
                                     reinterpret_cast<WPARAM>(text.c_str()), 0);
        sent = true;
    });
    // The worker's send waits for its handler, so the main thread must pump events before join or
    // both would wait for ever.
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.lastMessage != 0; }));
    worker.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(window.lastMessage, WM_USER + 99);
    EXPECT_EQ(window.lastText, "Completed");
    // The handler ran on the thread that pumped events, not on the worker.
    EXPECT_EQ(window.handlerThread, std::this_thread::get_id());
}

TEST(WindowMessageTest, MessageToAnUnknownTitleIsLost) {
    RecordingWindow window("Receiver", true);
    std::atomic<LRESULT> result = -1;
    std::thread worker([&] { result = SendMessageToWindow("Nobody", WM_USER, 0, 0); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return result != -1; }));
    worker.join();
    // A title no window has yields 0, and no window's handler runs.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window.lastMessage, 0u);
}

TEST(WindowMessageTest, LookupPrefersAVisibleWindowAndForgetsDestroyedOnes) {
    RecordingWindow hidden("Twin", false);
    EXPECT_EQ(FindWindowByTitle("Twin"), &hidden);
    {
        RecordingWindow shown("Twin", true);
        EXPECT_EQ(FindWindowByTitle("Twin"), &shown);
    }
    // The destroyed window unregistered itself, so the lookup falls back to the hidden one.
    EXPECT_EQ(FindWindowByTitle("Twin"), &hidden);
    // Titles are matched with exact case.
    EXPECT_EQ(FindWindowByTitle("twin"), nullptr);
}

}  // namespace
