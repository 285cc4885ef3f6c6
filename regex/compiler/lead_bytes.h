#pragma once

#include "regex/base/byte_set.h"

class CNode;

/// The bytes a node's matches consume first, offset by offset in run order: every match
/// consumes at least `known` bytes, and its byte at run offset i (i below `known`) is one of
/// `at[i]`. Read for the search shortcuts, which look for two of these bytes at once.
struct CLeadBytes {
    /// Most offsets followed.
    static constexpr int kMostOffsets = 8;

    int known = 0;
    /// Every match consumes exactly `known` bytes, so what follows the node continues the
    /// offsets.
    bool whole = false;
    CByteSet at[kMostOffsets];
};

/// The lead bytes of `node`; the bound that says nothing for a node the reading does not
/// understand (back-references, conditions, calls).
CLeadBytes LeadBytesOf(const CNode* node);
