// The benchmark's cases. Each pattern means the same in every engine it is given to: the
// engines are compared on work they all do the same way, never on a pattern whose reading
// differs between them by design (for example `$` before a final line feed, which PCRE2 is
// told not to do, or an alternation inside a greedy repetition, which Tidewell backtracks in
// its own order). The patterns spell out blanks as space, tab, CR and LF.

#include "bench/bench_cases.h"

#include "regex/regex.h"

namespace {

const BenchCase kCases[] = {
    {"plain word", "function", 0, "function"},
    {"caseless word", "google", CASELESS, "google"},
    {"attribute value", "href=\"([^\"]*)\"", 0, "href=\"([^\"]*)\""},
    {"tag pair, back-reference", "<(h[1-6])\\b[^>]*>(.*?)</\\1>", 0,
     "<(h[1-6])\\b[^>]*>(.*?)</\\1>"},
    {"headings", "<h([1-6])[^>]*>([^<]*)", 0, "<h([1-6])[^>]*>([^<]*)"},
    {"title, lazy dot", "<title>(.*?)</title>", 0, "<title>(.*?)</title>"},
    {"year", "\\b(?:19|20)\\d\\d\\b", 0, "\\b(?:19|20)\\d\\d\\b"},
    {"external link", "<a[ \\t\\r\\n][^>]*href=\"(https?://[^\"]+)\"", 0,
     "<a[ \\t\\r\\n][^>]*href=\"(https?://[^\"]+)\""},
    {"e-mail", "[\\w.+-]+@[\\w-]+\\.[\\w.-]+", 0, "[\\w.+-]+@[\\w-]+\\.[\\w.-]+"},
    {"URI", "[\\w]+://[^/ \\t\\r\\n?#]+[^ \\t\\r\\n?#]+(?:\\?[^ \\t\\r\\n#]*)?(?:#[^ \\t\\r\\n]*)?",
     0, "[\\w]+://[^/ \\t\\r\\n?#]+[^ \\t\\r\\n?#]+(?:\\?[^ \\t\\r\\n#]*)?(?:#[^ \\t\\r\\n]*)?"},
    {"IPv4",
     "(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}"
     "(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)",
     0,
     "(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}"
     "(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)"},
    // Line anchors: the line's text is written [^\r\n]* rather than .*, because Tidewell's `.`
    // takes a lone CR while PCRE2's does not when CR is a line break.
    {"markdown heading lines", "^(#{1,4}) ([^\r\n]*)$", LINE_ANCHORS, "^(#{1,4}) ([^\r\n]*)$"},
    // Right to left. The pattern starts and ends with a word boundary and holds only word
    // characters between them, so every match is one whole capitalised word: matches can
    // neither overlap nor depend on where the previous one ended, and scanning from either end
    // finds the same set. std::regex cannot search backward.
    {"capitalised words, backward", "\\b[A-Z][a-z]+\\b", BACKWARD, nullptr},
    // Fixed-length words in a row: classes counted exactly, no literal to scan for.
    {"word sequence", "\\w{5}\\s\\w{6}\\s\\w{7}", 0, "\\w{5}\\s\\w{6}\\s\\w{7}"},
    // A byte pair common in prose (`in`) beside a rarer one to scan for (`w`).
    {"name before digit or space", "([A-Z]awyer|[A-Z]inn)[0-9\\s]", 0,
     "([A-Z]awyer|[A-Z]inn)[0-9\\s]"},
    // A literal inside the match, then a loop of letters that runs to the end of a word.
    {"inner literal then letters", ".efghijklmnopq[a-z]+[A-Z]", 0, ".efghijklmnopq[a-z]+[A-Z]"},
    // The whole text as one match, then the empty match at its end. std::regex recurses per
    // byte of a loop and cannot take a whole page.
    {"whole text", "(?s).*", 0, nullptr},
    // Five names in prose of another script: their first bytes are UTF-8 lead bytes that begin
    // nearly every character of the text.
    {"five names, Russian prose", "Шерлок|Холмс|Ватсон|Лестрейд|Хадсон", 0,
     "Шерлок|Холмс|Ватсон|Лестрейд|Хадсон", nullptr, nullptr, nullptr, BenchSubject::RussianProse},
    {"five names, Chinese prose", "福尔摩斯|华生|雷斯垂德|哈德森|莫里亚蒂", 0,
     "福尔摩斯|华生|雷斯垂德|哈德森|莫里亚蒂", nullptr, nullptr, nullptr,
     BenchSubject::ChineseProse},
    {"replace word", "Google", 0, "Google", "Alphabet", "Alphabet", "Alphabet"},
    {"replace captured group", "href=\"([^\"]*)\"", 0, "href=\"([^\"]*)\"", "href=\"/go?to=$1\"",
     "href=\"/go?to=$1\"", "href=\"/go?to=$1\""},
};

}  // namespace

std::span<const BenchCase> BenchCases() {
    return kCases;
}
