// Anchors the engine library so that it always has at least one translation unit.
namespace tidewell_regex_anchor {}
