#include <cstdio>

// Placeholder entry point until the main window exists.
int main() {
    std::fputs("Tidewell: the main window is not built yet.\n", stderr);
    return 1;
}
