#pragma once

class CGraphFacts;
class CNode;
class CDirectProgram;

/// Fills `program` with the straight matcher of the graph under `root` (see
/// regex/direct_match.h), or leaves it empty when the graph holds a node the matcher does not
/// take, or a group mark inside an alternation or repetition. Needs the byte tables and byte
/// loops of the search shortcuts in place.
/// `backward` tells the pattern's direction.
void PlanDirectMatch(const CNode* root, bool backward, CGraphFacts& facts, CDirectProgram& program);
