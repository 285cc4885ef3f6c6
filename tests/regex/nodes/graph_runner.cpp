/*
 * Runs each hand-built case through Search with a fresh GraphBuilder and compares the spans,
 * naming the pattern, text and direction in any failure.
 */
#include "tests/regex/nodes/graph_runner.h"

#include <gtest/gtest.h>

namespace graph_test {

void ExpectCases(const std::vector<GraphCase>& cases) {
    for (const GraphCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on \"" + c.text + "\"" +
                     (c.backward ? " right to left" : ""));
        GraphBuilder graph;
        const CNode* root = c.build(graph);
        EXPECT_EQ(Search(root, c.text, c.groupCount, c.backward), c.expected);
    }
}

}  // namespace graph_test
