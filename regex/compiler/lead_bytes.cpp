// Reading the bytes at each of the first offsets of a node's matches (see lead_bytes.h).

#include "regex/compiler/lead_bytes.h"

#include <algorithm>

#include "regex/compiler/node_facts.h"
#include "regex/nodes/nodes.h"

namespace {

/// Nothing consumed, and nothing after it bounded either.
CLeadBytes Unknown() {
    return CLeadBytes();
}

/// Consumes nothing: the offsets after it are those of what follows.
CLeadBytes ZeroWidth() {
    CLeadBytes lead;
    lead.whole = true;
    return lead;
}

/// Appends `next` to `lead`, which must be whole.
void Append(CLeadBytes& lead, const CLeadBytes& next) {
    const int room = CLeadBytes::kMostOffsets - lead.known;
    const int taken = std::min(room, next.known);
    for (int i = 0; i < taken; ++i) {
        lead.at[lead.known + i] = next.at[i];
    }
    lead.whole = next.whole && next.known <= room;
    lead.known += taken;
}

CLeadBytes StringLead(const CStringNode& string) {
    CLeadBytes lead;
    const int length = string.literal.Count();
    lead.known = std::min(length, CLeadBytes::kMostOffsets);
    lead.whole = length <= CLeadBytes::kMostOffsets;
    for (int k = 0; k < lead.known; ++k) {
        // Run order: right to left the literal is consumed from its last character.
        const char c = string.literal.CharAt(string.backward != 0 ? length - 1 - k : k);
        lead.at[k].Add(static_cast<unsigned char>(c));
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (string.ignoreCase != 0 && letter) {
            lead.at[k].Add(static_cast<unsigned char>(c ^ 0x20));
        }
    }
    return lead;
}

CLeadBytes AltLead(const CAltNode& alt) {
    const int count = alt.alternatives.Count();
    if (count == 0) {
        return ZeroWidth();
    }
    CLeadBytes lead = LeadBytesOf(alt.alternatives.data[0]);
    for (int i = 1; i < count; ++i) {
        const CLeadBytes other = LeadBytesOf(alt.alternatives.data[i]);
        lead.whole = lead.whole && other.whole && other.known == lead.known;
        lead.known = std::min(lead.known, other.known);
        for (int k = 0; k < lead.known; ++k) {
            lead.at[k].AddAll(other.at[k]);
        }
    }
    return lead;
}

CLeadBytes RepeatLead(const CNode* body, int minimum, long long maximum) {
    if (minimum <= 0) {
        return maximum == 0 ? ZeroWidth() : Unknown();
    }
    const CLeadBytes pass = LeadBytesOf(body);
    if (!pass.whole) {
        return pass;
    }
    CLeadBytes lead = ZeroWidth();
    for (int i = 0; i < minimum && lead.whole && lead.known < CLeadBytes::kMostOffsets; ++i) {
        Append(lead, pass);
    }
    // Further passes would continue the offsets only when there are none.
    lead.whole = lead.whole && (maximum == minimum || pass.known == 0);
    return lead;
}

}  // namespace

CLeadBytes LeadBytesOf(const CNode* node) {
    if (node == nullptr) {
        return Unknown();
    }
    CByteSet bytes;
    int step = 1;
    if (NodeAs<CStringNode>(node) == nullptr && IsSingleByteNode(node, bytes, step)) {
        CLeadBytes lead;
        lead.known = 1;
        lead.whole = true;
        lead.at[0] = bytes;
        return lead;
    }
    if (const auto* string = NodeAs<CStringNode>(node)) {
        return StringLead(*string);
    }
    if (const auto* seq = NodeAs<CSeqNode>(node)) {
        CLeadBytes lead = ZeroWidth();
        const int count = seq->items.Count();
        for (int k = 0; k < count && lead.whole; ++k) {
            Append(lead, LeadBytesOf(seq->items.data[seq->backward != 0 ? count - 1 - k : k]));
        }
        return lead;
    }
    if (const auto* alt = NodeAs<CAltNode>(node)) {
        return AltLead(*alt);
    }
    if (const auto* atomic = NodeAs<CAtomicNode>(node)) {
        return LeadBytesOf(atomic->node);
    }
    if (const auto* greedy = NodeAs<CGreedyNode>(node)) {
        return RepeatLead(greedy->node, greedy->repeatCount,
                          static_cast<long long>(greedy->repeatCount) + greedy->extra);
    }
    if (const auto* lazy = NodeAs<CLazyNode>(node)) {
        return RepeatLead(lazy->node, lazy->repeatCount,
                          static_cast<long long>(lazy->repeatCount) + lazy->extra);
    }
    if (const auto* repeat = NodeAs<CRepeatNode>(node)) {
        return RepeatLead(repeat->node, repeat->repeatCount, repeat->repeatCount);
    }
    const NodeKind kind = node->Kind();
    if (kind == NodeKind::kCapture || kind == NodeKind::kAnchor || kind == NodeKind::kSearchStart ||
        kind == NodeKind::kEmpty || kind == NodeKind::kAssert) {
        // Consumes nothing; a look-around reads text, but what the match consumes is all that
        // the offsets bound.
        return ZeroWidth();
    }
    return Unknown();
}
