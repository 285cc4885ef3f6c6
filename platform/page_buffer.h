#pragma once

#include <cstddef>
#include <string>

/// Makes room in `buffer` for at least `bytes` without writing anything, and, for a room of
/// many megabytes, asks the kernel to back it with huge pages where it can: a large page then
/// fills with a few hundred page faults rather than thousands, which is most of what copying it
/// costs. Whatever the kernel answers, the buffer works the same; only the speed differs.
void ReservePageBuffer(std::string& buffer, std::size_t bytes);
