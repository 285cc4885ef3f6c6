#pragma once

#include <string>
#include <vector>

#include "regex/compiler/node_facts.h"

/// Literals of which every match of `node` (built left to right) begins with one, such as the
/// names of an alternation, possibly inside groups, atomic groups or a mandatory repetition and
/// after position tests; false when some match may begin otherwise, when a literal may stand
/// in either case, or when there are more than `most`.
bool LiteralStartsOf(const CNode* node, CGraphFacts& facts, int most,
                     std::vector<std::string>& starts);
