// Tidewell's side of a benchmark case: compile once, then search or replace through the
// engine's public interface.

#include "bench/tidewell_runner.h"

#include <cstdlib>
#include <cstring>

CTidewellRunner::CTidewellRunner(const BenchCase& benchCase)
    : benchCase(benchCase), regex(benchCase.pattern, benchCase.flags) {}

CTidewellRunner::~CTidewellRunner() {
    CRegex::DeleteContext(context);
}

bool CTidewellRunner::Search(const std::string& text, MatchSpans& matches) {
    matches.clear();
    // Prepare gets the previous context (null on the first call) and its result is kept, so the
    // stacks are reused across texts; the destructor frees the last one.
    context = regex.Prepare(text.data(), static_cast<int>(text.size()), -1, context);
    // Called until it returns false; each true call leaves one match in result.
    while (regex.SearchInto(context, result)) {
        matches.push_back({result.MatchStart(), result.MatchEnd()});
    }
    return !context->WorkLimitReached();
}

size_t CTidewellRunner::ContextBytesAfterSearch(std::string_view text) const {
    // A context of its own, not the kept one, so the capacities reflect this text alone and the
    // kept context stays untouched in this const method.
    CMatchContext* fresh = regex.Prepare(text.data(), static_cast<int>(text.size()), -1, nullptr);
    while (regex.Search(fresh).IsMatched() != 0) {
    }
    // Capacities, not sizes: the memory the stacks hold counts even when unused, and each entry is
    // an int.
    const int ints = fresh->backtrackStack.capacity + fresh->captureStack.capacity +
                     fresh->captureIndex.capacity;
    CRegex::DeleteContext(fresh);
    return sizeof(CMatchContext) + static_cast<size_t>(ints) * sizeof(int);
}

bool CTidewellRunner::ReplaceAll(const std::string& text, std::string& replaced, int& count) {
    CMatchResult statistics;
    int outLength = 0;
    ReplaceOutcome outcome = ReplaceOutcome::kDone;
    char* out = regex.Replace(text.data(), static_cast<int>(text.size()), benchCase.replacement,
                              static_cast<int>(std::strlen(benchCase.replacement)), &outLength, -1,
                              -1, &statistics, context, &outcome);
    // A null or incomplete output yields an empty text and a zero count.
    if (out == nullptr || outcome != ReplaceOutcome::kDone) {
        replaced.clear();
        count = 0;
        return false;
    }
    // Replace-all ends on a failed search, so the statistics stand first: the output length,
    // then the number of replacements.
    count = statistics.MaxGroupNumber();
    replaced.assign(out, static_cast<size_t>(outLength));
    std::free(out);
    return true;
}
