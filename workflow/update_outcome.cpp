/*
 * Words an UpdateOutcome for the window, the run log and the job list. DescribeOutcome picks one
 * wording by a fixed order of checks: failure, folder counts, unchanged, live address, then bytes
 * and replacements. DescribeLastUpdate and DescribeDatedOutcome put a local time in front of it.
 * GroupDigits spaces the counts, and TriggerName and OutcomeWord give the short words.
 */
#include "workflow/update_outcome.h"

#include <cstdio>

#include "platform/local_clock.h"

std::string GroupDigits(std::size_t count) {
    std::string digits = std::to_string(count);
    // Inserts from the right so that earlier positions stay valid: 1234567 gets a space at 4, then
    // at 1, giving "1 234 567"; fewer than four digits get none.
    for (int position = static_cast<int>(digits.size()) - 3; position > 0; position -= 3) {
        digits.insert(static_cast<std::size_t>(position), " ");
    }
    return digits;
}

const char* OutcomeWord(const UpdateOutcome& outcome) {
    // A failed run is "Error" even when `unchanged` is set.
    if (!outcome.Completed()) {
        return "Error";
    }
    return outcome.unchanged ? "Unchanged" : "Completed";
}

std::string DescribeOutcome(const UpdateOutcome& outcome) {
    if (!outcome.Completed()) {
        return "Error: " + outcome.reason;
    }
    // A folder run is worded by its counts before `unchanged` is looked at, and its failed count
    // is not shown.
    if (outcome.site) {
        return "Completed, " + std::to_string(outcome.site->published) +
               (outcome.site->published == 1 ? " page" : " pages") + " published, " +
               std::to_string(outcome.site->unchanged) + " unchanged" +
               (outcome.site->removed > 0
                    ? ", " + std::to_string(outcome.site->removed) + " removed"
                    : std::string());
    }
    if (outcome.unchanged) {
        return "Unchanged";
    }
    // A public address takes the place of the byte and replacement counts.
    if (!outcome.liveAddress.empty()) {
        return "Completed, live at " + outcome.liveAddress;
    }
    std::string text =
        "Completed, " + GroupDigits(outcome.bytes) + (outcome.bytes == 1 ? " byte" : " bytes");
    if (outcome.replacements > 0) {
        text += ", " + GroupDigits(static_cast<std::size_t>(outcome.replacements)) +
                (outcome.replacements == 1 ? " replacement" : " replacements");
    }
    return text;
}

std::string DescribeLastUpdate(const UpdateOutcome& outcome) {
    const LocalTime time = ToLocalTime(outcome.started);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return std::string("Last update ") + clock + ": " + DescribeOutcome(outcome);
}

std::string DescribeDatedOutcome(const UpdateOutcome& outcome) {
    return LocalTimestamp(outcome.started) + " " + DescribeOutcome(outcome);
}

std::string DescribeRollback(const UpdateOutcome& outcome) {
    // Empty for an ordinary update, whose version is 0.
    if (!outcome.Completed() || outcome.rolledBackVersion == 0) {
        return {};
    }
    return "Published version " + std::to_string(outcome.rolledBackVersion) + " of " +
           LocalTimestamp(outcome.rolledBackPublished) +
           " again; the source is left as it is, so the next update that finds it changed "
           "publishes it again.";
}

const char* TriggerName(UpdateTrigger trigger) {
    switch (trigger) {
        case UpdateTrigger::Schedule:
            return "schedule";
        case UpdateTrigger::Immediate:
            return "immediate";
        case UpdateTrigger::Retry:
            return "retry";
        case UpdateTrigger::CommandLine:
            return "command line";
        case UpdateTrigger::Rollback:
            return "roll back";
        case UpdateTrigger::SourceChanged:
            return "source changed";
    }
    // Reached only by a value outside the listed enumerators.
    return "unknown";
}
