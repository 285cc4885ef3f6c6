#pragma once

class CRegex;
class CMatchContext;

/// Finds the next match of `regex` on `context`, which the regex has prepared: tries the root
/// at one position after another in the regex's direction, from where the previous match
/// ended. Returns true when an attempt matched; the context's capture records then describe
/// the match and the context is positioned for the next search. Returns false, leaving the
/// context exhausted, when no position is left. An empty regex finds nothing.
bool FindNextMatch(const CRegex& regex, CMatchContext& context);
