// PCRE2's side of a benchmark case.

#include "bench/pcre2_runner.h"

#include "regex/regex.h"

uint32_t Pcre2Options(int tidewellFlags, bool& supported) {
    // A SEARCH_ANCHOR or FREE_SPACING bit marks the case unsupported; the options for the other
    // flags are still built.
    supported = (tidewellFlags & (SEARCH_ANCHOR | FREE_SPACING)) == 0;
    uint32_t options = 0;
    if ((tidewellFlags & CASELESS) != 0) {
        options |= PCRE2_CASELESS;
    }
    if ((tidewellFlags & DOT_ALL) != 0) {
        options |= PCRE2_DOTALL;
    }
    // Exactly one of PCRE2_MULTILINE and PCRE2_DOLLAR_ENDONLY is set.
    options |= (tidewellFlags & LINE_ANCHORS) != 0 ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
    return options;
}

uint32_t Pcre2Newline(int tidewellFlags) {
    return (tidewellFlags & LINE_ANCHORS) != 0 ? PCRE2_NEWLINE_ANYCRLF : PCRE2_NEWLINE_LF;
}

// Keeps a reference to the case, which must outlive the runner; on a failure the constructor
// returns early with error set and matchData left null, and Search and ReplaceAll then return
// false at once.
CPcre2Runner::CPcre2Runner(const BenchCase& benchCase, bool jit) : benchCase(benchCase), jit(jit) {
    bool supported = false;
    const uint32_t options = Pcre2Options(benchCase.flags, supported);
    if (!supported) {
        error = "flags without a PCRE2 counterpart";
        return;
    }
    pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compileContext, Pcre2Newline(benchCase.flags));
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(benchCase.pattern), PCRE2_ZERO_TERMINATED,
                         options, &errorCode, &errorOffset, compileContext);
    // Freed right after compiling, on failure too, since it is needed only by pcre2_compile.
    pcre2_compile_context_free(compileContext);
    if (code == nullptr) {
        SetError("compile", errorCode);
        return;
    }
    if (jit) {
        const int jitResult = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        if (jitResult != 0) {
            SetError("JIT compile", jitResult);
            return;
        }
    }
    // Sized from the pattern, so the ovector has a pair for the whole match and one for each
    // group; every match call reuses it.
    matchData = pcre2_match_data_create_from_pattern(code, nullptr);
}

// PCRE2's free functions do nothing when given null, so this also holds after an early return from
// the constructor.
CPcre2Runner::~CPcre2Runner() {
    pcre2_match_data_free(matchData);
    pcre2_code_free(code);
}

void CPcre2Runner::SetError(const char* what, int errorCode) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(errorCode, message, sizeof message);
    error = std::string(what) + ": " + reinterpret_cast<const char*>(message);
}

int CPcre2Runner::MatchAt(const std::string& text, size_t start) {
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    if (jit) {
        // pcre2_jit_match runs only the machine code made by pcre2_jit_compile in the constructor.
        return pcre2_jit_match(code, subject, text.size(), start, 0, matchData, nullptr);
    }
    return pcre2_match(code, subject, text.size(), start, 0, matchData, nullptr);
}

bool CPcre2Runner::Search(const std::string& text, MatchSpans& matches) {
    matches.clear();
    if (code == nullptr || !error.empty()) {
        return false;
    }
    size_t start = 0;
    // The test is <= so that an empty match at the very end of the text is found too.
    while (start <= text.size()) {
        const int result = MatchAt(text, start);
        if (result == PCRE2_ERROR_NOMATCH) {
            break;
        }
        if (result < 0) {
            SetError("match", result);
            return false;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData);
        matches.push_back({static_cast<int>(ovector[0]), static_cast<int>(ovector[1])});
        // After an empty match the next try starts one byte on, otherwise at the match's end: an
        // empty pattern on 3 bytes yields matches at 0, 1, 2 and 3, then start 4 ends the loop.
        start = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    return true;
}

bool CPcre2Runner::ReplaceAll(const std::string& text, std::string& replaced, int& count) {
    if (code == nullptr || !error.empty()) {
        return false;
    }
    const uint32_t options =
        PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | (jit ? 0 : PCRE2_NO_JIT);
    // The buffer starts at the text's length plus a terminating NUL and is kept between calls,
    // only ever growing, so later runs of the same case can reuse it.
    if (output.size() < text.size() + 1) {
        output.resize(text.size() + 1);
    }
    for (;;) {
        PCRE2_SIZE outLength = output.size();
        const int result = pcre2_substitute(
            code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, options, matchData,
            nullptr, reinterpret_cast<PCRE2_SPTR>(benchCase.pcre2Replacement),
            PCRE2_ZERO_TERMINATED, output.data(), &outLength);
        if (result == PCRE2_ERROR_NOMEMORY) {
            output.resize(outLength);  // the length it needs, NUL included
            continue;
        }
        if (result < 0) {
            SetError("substitute", result);
            return false;
        }
        // With PCRE2_SUBSTITUTE_GLOBAL the result is the number of replacements, and on success
        // outLength excludes the terminating NUL.
        count = result;
        replaced.assign(reinterpret_cast<const char*>(output.data()), outLength);
        return true;
    }
}
