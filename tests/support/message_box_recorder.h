#pragma once

#include <string>
#include <vector>

#include "ui/message_box.h"

/// Records the message boxes shown while it lives, instead of showing them.
class MessageBoxRecorder {
public:
    struct Box {
        std::string text;
        MessageBoxIcon icon;
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<Box>& boxes() const { return boxes_; }
    /// The texts of the boxes in the order they were shown.
    std::vector<std::string> texts() const;
    void clear() { boxes_.clear(); }

private:
    std::vector<Box> boxes_;
    MessageBoxSink previous_;
};
