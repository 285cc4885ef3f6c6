// The status line's row offscreen: the last outcome and what comes next share a narrow row,
// each cut with "…" only where both do not fit, the outcome never pushed out by the jobs'
// summary, and the tooltip holding both whole.
#include <gtest/gtest.h>

#include <QLabel>
#include <string>

#include "support/event_loop.h"
#include "ui/status_row.h"

namespace {

TEST(StatusRowTest, TheOutcomeKeepsItsPlaceAndEitherTextEndsInAnEllipsisWhenCut) {
    const std::string shortLast = "Last update 03:00:00: Completed, 48 213 bytes";
    const std::string longLast = "Last update 03:00:00: Error: " + std::string(200, 'r');
    const std::string shortNext = "Next update: Mon 14 Dec 03:00:00";
    const std::string longNext =
        shortNext +
        " | Next job: prices Mon 14 Dec 04:00:00 | Last failure: about: " + std::string(200, 'f');
    const struct {
        const char* name;
        std::string last;
        std::string next;
        bool lastCut;
        bool nextCut;
    } cases[] = {
        {"both fit", shortLast, shortNext, false, false},
        {"long outcome", longLast, shortNext, true, false},
        {"long summary", shortLast, longNext, false, true},
        {"both long", longLast, longNext, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStatusRow row;
        row.resize(700, row.sizeHint().height());
        row.show();
        row.SetLine(StatusLine{c.last, c.next});
        ProcessEventsFor(std::chrono::milliseconds(20));
        const QString last = row.LastLabel()->text();
        const QString next = row.NextLabel()->text();
        EXPECT_EQ(last.endsWith(QChar(0x2026)), c.lastCut) << last.toStdString();
        EXPECT_EQ(next.endsWith(QChar(0x2026)), c.nextCut) << next.toStdString();
        if (!c.lastCut) {
            EXPECT_EQ(last.toStdString(), c.last);
        }
        // Never pushed out: the outcome keeps at least half the row when it needs it.
        if (c.lastCut) {
            EXPECT_GE(row.LastLabel()->fontMetrics().horizontalAdvance(last), 700 / 2 - 60);
        }
        EXPECT_LE(row.NextLabel()->geometry().right(), row.rect().right());
        EXPECT_FALSE(row.LastLabel()->geometry().intersects(row.NextLabel()->geometry()));
        EXPECT_EQ(row.toolTip().toStdString(), c.last + "\n" + c.next);
    }
}

}  // namespace
