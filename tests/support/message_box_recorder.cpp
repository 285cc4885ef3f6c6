/*
 * Replaces the message-box sink for this object's lifetime, storing each box's text and icon in
 * order, and restores the previous sink on destruction.
 */
#include "support/message_box_recorder.h"

MessageBoxRecorder::MessageBoxRecorder() {
    previous_ = SetMessageBoxSink([this](const std::string& text, MessageBoxIcon icon) {
        boxes_.push_back({text, icon});
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    SetMessageBoxSink(std::move(previous_));
}

std::vector<std::string> MessageBoxRecorder::texts() const {
    std::vector<std::string> texts;
    for (const Box& box : boxes_) {
        texts.push_back(box.text);
    }
    return texts;
}
