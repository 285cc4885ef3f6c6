/*
 * Reads one password line and returns why it is unusable, or empty. When the real standard input
 * is a terminal, a prompt goes to standard error and EchoOff hides the typing for the length of
 * the getline. EchoOff's destructor restores the saved terminal settings even if the read throws.
 * The line then loses a trailing CR and is refused if it is empty or holds a control byte.
 */
#include "workflow/password_line.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace {

/// Turns the terminal's echo off for as long as it lives.
class EchoOff {
public:
    explicit EchoOff(int descriptor) : descriptor_(descriptor) {
        // On a descriptor that is no terminal, tcgetattr fails and nothing is changed.
        if (::tcgetattr(descriptor_, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH discards input typed before the change. changed_ records success so that
            // only a real change is undone.
            changed_ = ::tcsetattr(descriptor_, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff() {
        if (changed_) {
            ::tcsetattr(descriptor_, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int descriptor_;
    termios saved_{};
    bool changed_ = false;
};

bool HoldsControlCharacter(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL count as control characters; bytes of 0x80 and above, as in
        // UTF-8 text, pass.
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string ReadPasswordLine(std::istream& input, std::string& password,
                             const std::string& prompt) {
    bool read = false;
    // Compares addresses, so only std::cin itself prompts; any other stream is read silently.
    if (&input == &std::cin && ::isatty(STDIN_FILENO) == 1) {
        std::cerr << prompt << std::flush;
        {
            // The inner scope restores echo before the newline is written.
            const EchoOff quiet(STDIN_FILENO);
            read = static_cast<bool>(std::getline(input, password));
        }
        // Supplies the line break that the unechoed Enter did not show.
        std::cerr << "\n";
    } else {
        read = static_cast<bool>(std::getline(input, password));
    }
    if (!read) {
        return "no password on standard input (one line is read)";
    }
    // A line that ends in CR LF (typed on another system, or by printf "...\r\n") ends at CR.
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    // A line holding only "\r" counts as empty here.
    if (password.empty()) {
        return "the password line is empty";
    }
    if (HoldsControlCharacter(password)) {
        return "the password holds a control character or NUL, which FTP cannot carry";
    }
    return {};
}
