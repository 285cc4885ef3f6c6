#pragma once

class CCharSetNode;

/// Makes a bracketed set match letters in both cases by adding the other-case letters of the
/// ranges and single characters it holds now (entries added here are not looked at again).
/// Only the ASCII letters have a case; nested classes are left as they are, and the set keeps
/// comparing exactly while matching.
void AddOtherCase(CCharSetNode& set);
