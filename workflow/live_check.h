#pragma once

#include <string>

#include "platform/file_replacement.h"
#include "workflow/job_settings.h"
#include "workflow/update_outcome.h"

/// After a completed upload of the page at `pagePath` (the file with identity `written`): when
/// the job names a public address, fetches it and compares what it serves with the page.
/// Identical: `outcome.liveAddress` is the address. Another page, an error status or no answer
/// fails `outcome` as a network failure (a cache that lags, a server not yet showing the page:
/// a scheduled run tries again), with a reason naming the address. Without a public address
/// nothing happens. The remote page is never changed.
void CheckPageIsLive(const JobSettings& settings, const std::string& pagePath,
                     const FileIdentity& written, UpdateOutcome& outcome);
