#pragma once

#include <cstdint>
#include <string>

#include "regex/text_pieces.h"

/// Assembles a text into a string, piece by piece in text order, for a replacement whose pieces
/// come in that order. While the pieces fit in the room the string already has, they are copied
/// straight in, so that no list of pieces is kept and a string used again reuses its storage;
/// the pieces that do not fit are kept as references and copied by Finish, once the whole
/// length is known to be one a text can have. A text that grows without bound therefore never
/// copies more than the string's room before it is found too long.
class CTextAppender {
public:
    /// `output` is emptied; its room is kept.
    explicit CTextAppender(std::string& output) : output(output) { output.clear(); }

    /// Adds `length` characters from `start`; an empty piece adds nothing.
    void Add(const char* start, int length) {
        if (length <= 0) {
            return;
        }
        total += length;
        if (rest.Count() == 0 &&
            static_cast<std::size_t>(length) <= output.capacity() - output.size()) {
            output.append(start, static_cast<std::size_t>(length));
            return;
        }
        rest.Add(start, length);
    }

    /// Sum of all piece lengths, copied or not.
    std::int64_t Total() const { return total; }

    /// Copies the pieces that did not fit, making room for exactly the whole text first.
    void Finish() {
        if (rest.Count() == 0) {
            return;
        }
        output.reserve(static_cast<std::size_t>(total));
        for (int index = 0; index < rest.Count(); ++index) {
            output.append(rest.Start(index), static_cast<std::size_t>(rest.Length(index)));
        }
    }

private:
    std::string& output;
    CTextPieces rest;
    std::int64_t total = 0;
};
