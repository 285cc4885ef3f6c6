/*
 * Matches the empty string once: `Match` always succeeds and `MatchNext` offers no other way.
 */
#include "regex/nodes/empty_node.h"

int CEmptyNode::Match(CMatchContext&) const {
    return 1;
}

int CEmptyNode::MatchNext(CMatchContext&) const {
    return 0;
}
