// The search driver: prepares a match context over a text and finds match after match by
// trying the root node at one position after another, in the regex's direction.

#include "regex/nodes/node.h"
#include "regex/regex.h"
#include "regex/search_driver.h"

bool FindNextMatch(const CRegex& regex, CMatchContext& ctx) {
    const CNode* root = regex.Root();
    if (root == nullptr) {
        return false;
    }
    const int step = (regex.Flags() & BACKWARD) != 0 ? -1 : 1;
    const int groupCount = regex.GroupCount();

    // Attempts run at every position from 0 to textLength inclusive, so an empty match at the
    // far end can be found. Once the position has left that range (one step past either end)
    // the context is exhausted until the next Prepare.
    while (ctx.pos >= 0 && ctx.pos <= ctx.textLength) {
        const int attemptStart = ctx.pos;
        ctx.backtrackStack.SetCount(0);
        ctx.captureStack.SetCount(0);
        ctx.captureIndex.SetCount(0);
        ctx.captureIndex.EnsureIndex(groupCount, -1);
        *ctx.captureIndex.ItemPtr(0) = 0;
        ctx.PushCapture(0, attemptStart, -1, 0);

        if (root->Match(ctx) != 0) {
            ctx.CaptureRecord(0)[kCaptureEnd] = ctx.pos;
            // An empty match is never reported twice: the next search starts one step past it.
            // A call into a group built for the other direction (one inside a look-around) can
            // even end a match behind its start; the next search then also starts one step
            // past the attempt, so that a search always moves on and Replace ends.
            if ((ctx.pos - attemptStart) * step <= 0) {
                ctx.pos = attemptStart + step;
            }
            ctx.searchStart = ctx.pos;
            return true;
        }
        // A failed attempt is abandoned as it stands; the next one starts from emptied stacks.
        ctx.pos = attemptStart + step;
    }
    return false;
}

CMatchContext* CRegex::Prepare(const char* text, int length, int start,
                               CMatchContext* context) const {
    if (root == nullptr) {
        return nullptr;
    }
    if (length < 0 || text == nullptr) {
        length = 0;  // a text that cannot be read is searched as an empty one
    }
    if (context == nullptr) {
        context = new CMatchContext();
    }
    context->text = text;
    context->textLength = length;

    const bool backward = (flags & BACKWARD) != 0;
    int position = start;
    if (start < 0) {
        position = backward ? length : 0;
    } else if (start > length) {
        // Forward, one past the last attempt position: the search finds nothing.
        position = backward ? length : length + 1;
    }
    context->pos = position;
    context->searchStart = position;
    return context;
}

CMatchResult CRegex::Search(CMatchContext* context) const {
    if (root == nullptr || context == nullptr || !FindNextMatch(*this, *context)) {
        return CMatchResult();
    }
    return CMatchResult(context, groupCount);
}

void CRegex::DeleteContext(CMatchContext* context) {
    delete context;
}
