/*
 * Zero-width check that pos equals searchStart; having one way, MatchNext never succeeds.
 */
#include "regex/nodes/search_start_node.h"

#include "regex/nodes/match_context.h"

int CSearchStartNode::Match(CMatchContext& ctx) const {
    return ctx.pos == ctx.searchStart ? 1 : 0;
}

int CSearchStartNode::MatchNext(CMatchContext&) const {
    return 0;
}
