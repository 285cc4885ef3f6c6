#pragma once

#include <string>

/// The records Tidewell keeps in its state folder (what a job published, a kept page's
/// description) are "key=value" lines. The value after "key=" on its own line of `text`, or
/// empty when no line has the key.
std::string RecordField(const std::string& text, const std::string& key);
