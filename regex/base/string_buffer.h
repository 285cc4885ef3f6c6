#pragma once

/// A view over 8-bit characters: a pointer and a length, not necessarily NUL-terminated.
///
/// Characters are ordered as signed 8-bit values. A view owns nothing and may be copied freely.
class CStrRef {
public:
    CStrRef() = default;
    /// Views a NUL-terminated text; a null text gives an empty view.
    CStrRef(const char* text);  // NOLINT(google-explicit-constructor): texts convert to views
    /// Views `length` characters at `text` as they are; no terminator needed.
    CStrRef(const char* text, int length) : data(text), count(length) {}
    CStrRef(const CStrRef&) = default;
    CStrRef& operator=(const CStrRef&) = default;
    virtual ~CStrRef() = default;

    void Assign(const CStrRef& other) {
        data = other.data;
        count = other.count;
    }

    int Count() const { return count; }

    /// The characters, or a static empty string when there are none; never null.
    const char* CStr() const { return data != nullptr ? data : EmptyText(); }

    /// The character at `position`, or `fallback` outside 0 .. count - 1.
    char CharAt(int position, char fallback) const {
        return position >= 0 && position < count ? data[position] : fallback;
    }
    /// The character at `position`, or NUL outside 0 .. count - 1.
    char CharAt(int position) const { return CharAt(position, '\0'); }

    /// Compares the view's characters with the start of `text`: the difference of the first
    /// differing pair (as signed values), or 0 when `text` begins with the view's characters.
    int Compare(const char* text) const;
    /// As Compare, but the letters a to z match their capitals.
    int CompareNoCase(const char* text) const;
    /// 0 when both views hold the same characters ignoring the case of a to z; 1 when their
    /// lengths differ. This is how group names are matched.
    int CompareNoCase(const CStrRef& other) const;

    /// First character; null when there is nothing.
    const char* data = nullptr;
    /// Length in characters.
    int count = 0;

protected:
    static const char* EmptyText();
};

/// An owning, growable character buffer (storage from realloc and malloc, released with free).
///
/// Growth follows the same rules as CBuf. Buffers are never copied; `Detach` hands the block
/// to a caller, who releases it with free.
class CStrBuf : public CStrRef {
public:
    CStrBuf() = default;
    /// A block of exactly length + 1 characters holding a copy of the source and a NUL.
    CStrBuf(const char* source, int length);
    CStrBuf(const CStrBuf&) = delete;
    CStrBuf& operator=(const CStrBuf&) = delete;
    ~CStrBuf() override;

    /// Appends `n` characters; with `extra` > 0 a NUL is left after them (not counted).
    void Append(const char* source, int n, int extra);
    void AddChar(char character, int extra) { Append(&character, 1, extra); }
    /// Appends one character without writing a terminator.
    void PushChar(char character);
    /// Makes `index` a valid character; new characters are set to `fill`.
    void EnsureIndex(int index, char fill);
    /// Truncates to `n` characters (n is at most the current count); the block is kept.
    void SetCount(int n) { count = n; }

    /// The owned block, or a static empty string when there is none; never null.
    const char* CStr() const { return block != nullptr ? block : EmptyText(); }
    /// Pointer to character `index` of the owned block; the caller guarantees the index.
    char* CharPtr(int index) { return block + index; }

    /// Hands over the owned block (may be null) and leaves the buffer empty. The receiver
    /// releases the block with free.
    char* Detach();
    /// Detaches the block and frees it.
    void Release();

    /// The owned block; null until the first growth.
    char* block = nullptr;
    /// Number of characters the block holds.
    int capacity = 0;

private:
    void Grow(int newCapacity);
};
