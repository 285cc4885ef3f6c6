// The search driver: prepares a match context over a text and finds match after match by
// trying the root node at one position after another, in the regex's direction.

#include <algorithm>

#include "regex/nodes/memo.h"
#include "regex/nodes/node.h"
#include "regex/nodes/node_steps.h"
#include "regex/regex.h"
#include "regex/search_driver.h"

namespace {

/// The budget of a search sequence over a text of `length` bytes: the base plus the steps per
/// byte, without overflow; a limit of `kNoWorkLimit` or a sum beyond it gives no limit.
std::int64_t SearchBudget(const CWorkLimits& limits, int length) {
    const std::int64_t base = std::max<std::int64_t>(limits.searchBaseSteps, 0);
    const std::int64_t perByte = std::max<std::int64_t>(limits.searchStepsPerByte, 0);
    if (base == kNoWorkLimit || perByte == kNoWorkLimit) {
        return kNoWorkLimit;
    }
    if (length > 0 && perByte > (kNoWorkLimit - base) / length) {
        return kNoWorkLimit;
    }
    return base + perByte * length;
}

/// Sets `ctx` up to remember failed states of `regex` from the next attempt on; false when the
/// pattern cannot remember.
bool StartRemembering(const CRegex& regex, CMatchContext& ctx) {
    const int rows = regex.MemoRows();
    if (rows <= 0 || ctx.memoActive) {
        return false;
    }
    ctx.memoTable.Reset(rows, ctx.textLength + 1);
    ctx.memoRuns.assign(static_cast<std::size_t>(regex.MemoRunSlots()), CMatchContext::ByteRun());
    ctx.memoActive = true;
    ctx.memoMode = 0;
    ctx.memoPassStart = kMemoNoPassStart;
    ctx.memoItem = nullptr;
    return true;
}

/// The steps after which the searches over a text of `length` bytes start remembering;
/// `kNoWorkLimit` for never.
std::int64_t RememberAfter(const CWorkLimits& limits, int length) {
    const std::int64_t base = std::max<std::int64_t>(limits.memoAfterSteps, 0);
    const std::int64_t perByte = std::max<std::int64_t>(limits.memoAfterStepsPerByte, 0);
    if (base == kNoWorkLimit || perByte == kNoWorkLimit) {
        return kNoWorkLimit;
    }
    if (length > 0 && perByte > (kNoWorkLimit - 1 - base) / length) {
        return kNoWorkLimit - 1;
    }
    return base + perByte * length;
}

/// Leaves `ctx` exhausted after a search stopped at its work limit: every later search
/// reports no match without an attempt.
void StopSearches(CMatchContext& ctx) {
    ctx.pos = -1;
    ctx.workLimitReached = true;
}

/// Records where the match of the attempt from `attemptStart` ended (`ctx.pos`) and moves the
/// search on past it.
void FinishMatch(CMatchContext& ctx, int attemptStart, int step) {
    ctx.CaptureRecord(0)[kCaptureEnd] = ctx.pos;
    // An empty match is never reported twice: the next search starts one step past it.
    // A call into a group built for the other direction (one inside a look-around) can
    // even end a match behind its start; the next search then also starts one step
    // past the attempt, so that a search always moves on and Replace ends.
    if ((ctx.pos - attemptStart) * step <= 0) {
        ctx.pos = attemptStart + step;
    }
    ctx.searchStart = ctx.pos;
}

/// Leaves in `ctx` what the node graph leaves after the straight matcher's match ending at
/// `end`: a record per group the marks met, over the whole match's record.
void RecordDirectMatch(CMatchContext& ctx, int end) {
    const std::vector<int>& spans = ctx.directSpans;
    for (int group = 1; 2 * group <= static_cast<int>(spans.size()); ++group) {
        const int begin = spans[static_cast<size_t>(2 * group - 2)];
        const int close = spans[static_cast<size_t>(2 * group - 1)];
        if (begin >= 0 && close >= 0) {
            ctx.captureIndex.EnsureIndex(group, -1);
            *ctx.captureIndex.ItemPtr(group) = ctx.PushCapture(group, begin, close, 0);
        }
    }
    ctx.pos = end;
}

}  // namespace

bool FindNextMatch(const CRegex& regex, CMatchContext& ctx) {
    const CNode* root = regex.Root();
    if (root == nullptr) {
        return false;
    }
    const int step = (regex.Flags() & BACKWARD) != 0 ? -1 : 1;
    const int groupCount = regex.GroupCount();
    const CSearchPlan& plan = regex.SearchPlan();
    const CDirectProgram& direct = regex.DirectProgram();
    const bool skipping = plan.Active();
    const std::int64_t rememberAfter = RememberAfter(regex.WorkLimits(), ctx.textLength);

    // Attempts run at every position from 0 to textLength inclusive, so an empty match at the
    // far end can be found. Once the position has left that range (one step past either end)
    // the context is exhausted until the next Prepare.
    while (ctx.pos >= 0 && ctx.pos <= ctx.textLength) {
        if (skipping) {
            // Positions where the plan rules out a match are passed over without an attempt.
            const int candidate = plan.NextCandidate(ctx, ctx.pos);
            if (candidate < 0) {
                // Exhausted as if every position had been tried: one step past the last one.
                ctx.pos = step > 0 ? ctx.textLength + 1 : -1;
                return false;
            }
            ctx.pos = candidate;
        }
        const int attemptStart = ctx.pos;
        ctx.backtrackStack.SetCount(0);
        ctx.captureStack.SetCount(0);
        ctx.captureIndex.SetCount(0);
        ctx.captureIndex.EnsureIndex(groupCount, -1);
        *ctx.captureIndex.ItemPtr(0) = 0;
        ctx.PushCapture(0, attemptStart, -1, 0);

        if (direct.Usable() && ctx.directGiveUps < CDirectProgram::kMostGiveUps) {
            // The straight matcher decides most attempts; one it gives up goes to the graph.
            // Within the attempt's budget, so that the work limits hold as for the graph: an
            // attempt that would overrun it is left to the graph, which then stops.
            const std::int64_t budget = std::min(ctx.attemptStepLimit, ctx.searchStepsLeft);
            const int mostSteps =
                static_cast<int>(std::clamp<std::int64_t>(budget, 0, CDirectProgram::kMostSteps));
            int end = -1;
            int used = 0;
            const int outcome =
                direct.Match(ctx, attemptStart, mostSteps, end, used, ctx.directSpans);
            if (outcome != CDirectProgram::kGaveUp) {
                if (ctx.searchStepsLeft != kNoWorkLimit) {
                    ctx.searchStepsLeft -= used;
                }
                ctx.stepsTaken += used;
            } else {
                ++ctx.directGiveUps;
            }
            if (outcome == CDirectProgram::kMatched) {
                RecordDirectMatch(ctx, end);
                FinishMatch(ctx, attemptStart, step);
                return true;
            }
            if (outcome == CDirectProgram::kNoMatch) {
                ctx.pos = plan.skipLeadingRun ? plan.AfterFailedAttempt(ctx, attemptStart)
                                              : attemptStart + step;
                ctx.attemptFailed = true;
                continue;
            }
        }
        const bool mayRemember = !ctx.memoActive && !ctx.memoRefused && regex.MemoRows() > 0 &&
                                 rememberAfter != kNoWorkLimit;
        if (mayRemember && ctx.stepsTaken >= rememberAfter) {
            // The searches have done a lot of work: from here on they remember what failed.
            ctx.memoRefused = !StartRemembering(regex, ctx);
        }
        // The attempt may take its own budget, but no more than the search sequence has left;
        // while remembering keeps its time linear, only the search sequence's budget holds.
        std::int64_t granted = ctx.memoActive && regex.MemoLinear()
                                   ? ctx.searchStepsLeft
                                   : std::min(ctx.attemptStepLimit, ctx.searchStepsLeft);
        // An attempt that could remember gets a first budget of `memoAfterSteps`: one that
        // needs more is run again remembering, so that little work is lost before it.
        const std::int64_t firstBudget =
            std::max<std::int64_t>(regex.WorkLimits().memoAfterSteps, 1);
        const bool tryFirst =
            mayRemember && !ctx.memoActive && !ctx.memoRefused && firstBudget < granted;
        if (tryFirst) {
            granted = firstBudget;
        }
        ctx.stepsLeft = granted;
        const int matched = MatchStep(root, ctx);
        const std::int64_t used = std::min(granted, granted - ctx.stepsLeft);
        if (ctx.searchStepsLeft != kNoWorkLimit) {
            ctx.searchStepsLeft -= used;
        }
        ctx.stepsTaken += used;
        ctx.stepsLeft = kNoWorkLimit;
        if (ctx.workLimitReached && ctx.searchStepsLeft > 0 && mayRemember && !ctx.memoActive &&
            !ctx.memoRefused) {
            // The attempt ran out of steps before remembering began: run it again remembering,
            // from emptied stacks, or with its whole budget when the table cannot be had.
            ctx.memoRefused = !StartRemembering(regex, ctx);
            if (ctx.memoActive || tryFirst) {
                ctx.workLimitReached = false;
                ctx.pos = attemptStart;
                continue;
            }
        }
        if (ctx.workLimitReached) {
            // Whatever the attempt returned was decided with sub-nodes refused, so it proves
            // nothing: the search stops undecided.
            StopSearches(ctx);
            return false;
        }
        if (matched != 0) {
            FinishMatch(ctx, attemptStart, step);
            return true;
        }
        // A failed attempt is abandoned as it stands; the next one starts from emptied stacks.
        ctx.pos =
            plan.skipLeadingRun ? plan.AfterFailedAttempt(ctx, attemptStart) : attemptStart + step;
        ctx.attemptFailed = true;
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
    context->attemptStepLimit = std::max<std::int64_t>(workLimits.attemptSteps, 0);
    context->searchStepsLeft = SearchBudget(workLimits, length);
    context->stepsLeft = kNoWorkLimit;
    context->workLimitReached = false;
    context->requiredSearchedFrom = -1;
    context->requiredFoundAt = -1;
    context->attemptFailed = false;
    context->stepsTaken = 0;
    context->memoActive = false;
    context->memoRefused = false;
    context->directGiveUps = 0;
    for (CMatchContext::DirectRun& run : context->directRuns) {
        run = CMatchContext::DirectRun();
    }
    return context;
}

CMatchResult CRegex::Search(CMatchContext* context) const {
    if (root == nullptr || context == nullptr || !FindNextMatch(*this, *context)) {
        return CMatchResult();
    }
    return CMatchResult(context, groupCount);
}

bool CRegex::SearchInto(CMatchContext* context, CMatchResult& result) const {
    if (root == nullptr || context == nullptr || !FindNextMatch(*this, *context)) {
        result.SetCount(0);
        return false;
    }
    result.Assign(context, groupCount);
    return true;
}

void CRegex::DeleteContext(CMatchContext* context) {
    delete context;
}
