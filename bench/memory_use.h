#pragma once

/// The process's peak resident set so far, in kilobytes (getrusage).
long PeakResidentKilobytes();
