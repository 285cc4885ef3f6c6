#pragma once

#include <chrono>
#include <functional>

/// Handles the window's events until `done` holds or `timeout` has passed; returns `done()`.
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20));

/// Handles the window's events for `duration`.
void ProcessEventsFor(std::chrono::milliseconds duration);
