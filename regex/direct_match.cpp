#include "regex/direct_match.h"

#include <cstddef>
#include <cstdint>

#include "regex/nodes/anchor_node.h"
#include "regex/nodes/match_context.h"
#include "regex/nodes/text_compare.h"

namespace {

/// Where a sequence goes on once it has matched to its end: on in the sequence `seq` from
/// item `k`, then as `next` says; before that, when `body` is set, `passesLeft` more passes of
/// that sequence (the mandatory passes of a repetition).
struct Continuation {
    int seq = 0;
    int k = 0;
    const Continuation* next = nullptr;
    int body = -1;
    int passesLeft = 0;
};

/// One attempt: the text, the steps taken and what the marks met.
class CDirectRun {
public:
    CDirectRun(const CDirectProgram& program, CMatchContext& ctx, int mostSteps,
               std::vector<int>& spans)
        : program(program),
          knownRuns(ctx.directRuns),
          mostSteps(mostSteps),
          text(ctx.text),
          length(ctx.textLength),
          bytes(reinterpret_cast<const unsigned char*>(ctx.text)),
          spans(spans) {}

    /// Matches the items of sequence `seq` from `k` on at `pos`, then the continuation; the
    /// ways are tried in the node graph's order: a greedy loop from its longest take down, a
    /// lazy one from its shortest up, alternatives in pattern order, an optional pass before
    /// none (lazily after).
    bool Run(int seq, int k, int pos, const Continuation* cont) {
        for (;;) {
            if (!TakeSteps(1)) {
                return false;
            }
            const CDirectProgram::Sequence& items = program.sequences[static_cast<size_t>(seq)];
            if (k == static_cast<int>(items.size())) {
                if (cont == nullptr) {
                    end = pos;
                    return true;
                }
                if (cont->body >= 0 && cont->passesLeft > 0) {
                    Continuation again = *cont;
                    --again.passesLeft;
                    return Run(cont->body, 0, pos, &again);
                }
                seq = cont->seq;
                k = cont->k;
                cont = cont->next;
                continue;
            }
            const CDirectProgram::Item& item = items[static_cast<size_t>(k)];
            switch (item.kind) {
                case CDirectProgram::Item::kBytes: {
                    const int at = item.step > 0 ? pos : pos - 1;
                    if (at < 0 || at >= length || !item.bytes.Contains(bytes[at])) {
                        return false;
                    }
                    pos += item.step;
                    break;
                }
                case CDirectProgram::Item::kLiteral: {
                    const int count = static_cast<int>(item.literal.size());
                    const int from = item.step > 0 ? pos : pos - count;
                    if (from < 0 || count > length - from) {
                        return false;
                    }
                    if (item.ignoreCase) {
                        if (!EqualText(item.literal.data(), text + from, count, 1)) {
                            return false;
                        }
                    } else {
                        for (int i = 0; i < count; ++i) {
                            if (item.literal[static_cast<size_t>(i)] != text[from + i]) {
                                return false;
                            }
                        }
                    }
                    pos += item.step > 0 ? count : -count;
                    break;
                }
                case CDirectProgram::Item::kTest:
                    if (CAnchorNode::Holds(item.testKind, text, length, pos) != item.positive) {
                        return false;
                    }
                    break;
                case CDirectProgram::Item::kOpen:
                    spans[static_cast<size_t>(2 * item.group - 2)] = pos;
                    break;
                case CDirectProgram::Item::kClose:
                    spans[static_cast<size_t>(2 * item.group - 1)] = pos;
                    break;
                case CDirectProgram::Item::kLoop: {
                    const int run = RunLength(item, pos);
                    if (run < 0 || run < item.minimum) {
                        return false;
                    }
                    if (item.loopMode == 2) {
                        pos += run * item.step;
                        break;
                    }
                    if (item.loopMode == 0) {
                        for (int taken = run; taken >= item.minimum; --taken) {
                            const int after = pos + taken * item.step;
                            if (item.hasNext &&
                                !CDirectProgram::NextByteIn(Tables(item).next, bytes, length, after,
                                                            item.step)) {
                                continue;
                            }
                            if (Run(seq, k + 1, after, cont)) {
                                return true;
                            }
                            if (gaveUp) {
                                return false;
                            }
                        }
                        return false;
                    }
                    for (int taken = item.minimum; taken <= run; ++taken) {
                        if (item.hasNextScan) {
                            taken = NextLazyTake(item, pos, taken, run);
                            if (taken < 0) {
                                return false;
                            }
                        }
                        const int after = pos + taken * item.step;
                        if (item.hasNext && !CDirectProgram::NextByteIn(Tables(item).next, bytes,
                                                                        length, after, item.step)) {
                            continue;
                        }
                        if (Run(seq, k + 1, after, cont)) {
                            return true;
                        }
                        if (gaveUp) {
                            return false;
                        }
                    }
                    return false;
                }
                case CDirectProgram::Item::kAlt: {
                    const Continuation after{seq, k + 1, cont, -1, 0};
                    const int count = static_cast<int>(item.alternatives.size());
                    for (int i = 0; i < count; ++i) {
                        if (item.alternativeKnown[static_cast<size_t>(i)] != 0 &&
                            !CDirectProgram::NextByteIn(
                                item.alternativeFirst[static_cast<size_t>(i)], bytes, length, pos,
                                item.step)) {
                            continue;
                        }
                        if (Run(item.alternatives[static_cast<size_t>(i)], 0, pos, &after)) {
                            return true;
                        }
                        if (gaveUp) {
                            return false;
                        }
                    }
                    return false;
                }
                case CDirectProgram::Item::kRepeat: {
                    if (item.minimum > 0) {
                        const Continuation passes{seq, k + 1, cont, item.body, item.minimum - 1};
                        return Run(item.body, 0, pos, &passes);
                    }
                    // One optional pass: greedy tries it first, lazy last.
                    const Continuation after{seq, k + 1, cont, -1, 0};
                    if (item.loopMode == 0) {
                        if (Run(item.body, 0, pos, &after) || gaveUp) {
                            return !gaveUp;
                        }
                        break;
                    }
                    if (Run(seq, k + 1, pos, cont) || gaveUp) {
                        return !gaveUp;
                    }
                    return Run(item.body, 0, pos, &after);
                }
                default:
                    return false;
            }
            ++k;
        }
    }

    bool GaveUp() const { return gaveUp; }
    int Steps() const { return steps; }
    int End() const { return end; }

private:
    const CDirectProgram::LoopTables& Tables(const CDirectProgram::Item& item) const {
        return *program.loopTables[static_cast<std::size_t>(item.tables)];
    }

    /// Counts `count` steps; false, and the attempt given up, once there are too many.
    bool TakeSteps(int count) {
        steps += count;
        if (steps <= mostSteps) {
            return true;
        }
        gaveUp = true;
        return false;
    }

    /// How many bytes of the loop's set lie in a row from `pos`, up to its maximum; -1, with
    /// the attempt given up, when reading them takes too many steps.
    int RunLength(const CDirectProgram::Item& item, int pos) {
        const int room = item.step > 0 ? length - pos : pos;
        const int limit = room < item.maximum ? room : item.maximum;
        CMatchContext::DirectRun* known = KnownRun(item);
        if (known != nullptr && (item.step > 0 ? known->first <= pos && pos <= known->end
                                               : known->end <= pos && pos <= known->first)) {
            if (!TakeSteps(1)) {
                return -1;
            }
            const int whole = item.step > 0 ? known->end - pos : pos - known->end;
            return whole < limit ? whole : limit;
        }
        const int taken = ReadRun(item, pos, limit);
        if (taken >= 0 && (taken < limit || taken == room)) {
            // The run stopped at a byte the loop does not take, or at the text's end: whole.
            Remember(item, pos, pos + taken * item.step);
        }
        return taken;
    }

    /// The run the loop `item` last scanned in full, or null.
    CMatchContext::DirectRun* KnownRun(const CDirectProgram::Item& item) {
        for (CMatchContext::DirectRun& run : knownRuns) {
            if (run.item == &item) {
                return &run;
            }
        }
        return nullptr;
    }

    void Remember(const CDirectProgram::Item& item, int first, int end) {
        CMatchContext::DirectRun* slot = KnownRun(item);
        if (slot == nullptr) {
            // A free slot, or else the one after the item's place in the program's order.
            slot = &knownRuns[static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(&item) /
                                                       sizeof(CDirectProgram::Item) %
                                                       CMatchContext::kDirectRunSlots)];
            for (CMatchContext::DirectRun& run : knownRuns) {
                if (run.item == nullptr) {
                    slot = &run;
                    break;
                }
            }
        }
        *slot = {&item, first, end};
    }

    /// RunLength's reading of the text, up to `limit` bytes.
    int ReadRun(const CDirectProgram::Item& item, int pos, int limit) {
        if (item.hasStopScan && Tables(item).stopScan.Count() == 0) {
            // A loop that takes every byte value runs to its limit without reading the text.
            return TakeSteps(1) ? limit : -1;
        }
        const int first =
            limit < CDirectProgram::kBytesBeforeScan ? limit : CDirectProgram::kBytesBeforeScan;
        int taken = 0;
        if (item.step > 0) {
            while (taken < first && item.bytes.Contains(bytes[pos + taken])) {
                ++taken;
            }
        } else {
            while (taken < first && item.bytes.Contains(bytes[pos - 1 - taken])) {
                ++taken;
            }
        }
        if (!TakeSteps(1 + taken)) {
            return -1;
        }
        if (taken < first || taken == limit) {
            return taken;
        }
        // A long run: scanned for its end, or read on a byte at a time, within the steps left.
        const long long affordable =
            static_cast<long long>(mostSteps - steps) * CDirectProgram::kBytesBeforeScan;
        const int reach = affordable < limit ? static_cast<int>(affordable) : limit;
        if (item.hasStopScan) {
            const int stop =
                item.step > 0 ? Tables(item).stopScan.FindForward(text, pos + taken, pos + reach)
                              : Tables(item).stopScan.FindBackward(text, pos - reach, pos - taken);
            taken = stop < 0 ? reach : (item.step > 0 ? stop - pos : pos - 1 - stop);
        } else if (item.step > 0) {
            while (taken < reach && item.bytes.Contains(bytes[pos + taken])) {
                ++taken;
            }
        } else {
            while (taken < reach && item.bytes.Contains(bytes[pos - 1 - taken])) {
                ++taken;
            }
        }
        if (taken == reach && reach < limit) {
            gaveUp = true;
            return -1;
        }
        if (!TakeSteps(taken / CDirectProgram::kBytesBeforeScan)) {
            return -1;
        }
        return taken;
    }

    /// The first take from `taken` to `run` of a lazy loop at `pos` after which the next byte
    /// is one of the loop's `next` bytes, or -1.
    int NextLazyTake(const CDirectProgram::Item& item, int pos, int taken, int run) const {
        if (item.step > 0) {
            const int to = pos + run + 1 < length ? pos + run + 1 : length;
            const int found = Tables(item).nextScan.FindForward(text, pos + taken, to);
            return found < 0 ? -1 : found - pos;
        }
        const int from = pos - run - 1 > 0 ? pos - run - 1 : 0;
        const int found = Tables(item).nextScan.FindBackward(text, from, pos - taken);
        return found < 0 ? -1 : pos - 1 - found;
    }

    const CDirectProgram& program;
    CMatchContext::DirectRun (&knownRuns)[CMatchContext::kDirectRunSlots];
    const int mostSteps;
    const char* text;
    int length;
    const unsigned char* bytes;
    std::vector<int>& spans;
    int steps = 0;
    bool gaveUp = false;
    int end = -1;
};

}  // namespace

int CDirectProgram::Match(CMatchContext& ctx, int start, int mostSteps, int& end, int& steps,
                          std::vector<int>& spans) const {
    spans.assign(static_cast<size_t>(2 * groupCount), -1);
    CDirectRun run(*this, ctx, mostSteps < kMostSteps ? mostSteps : kMostSteps, spans);
    const bool matched = run.Run(0, 0, start, nullptr);
    steps = run.Steps();
    if (matched) {
        end = run.End();
        return kMatched;
    }
    return run.GaveUp() ? kGaveUp : kNoMatch;
}
