#include "platform/page_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

/// Below this a buffer is not worth a kernel call: the faults it saves are few.
constexpr std::size_t kAdvisedBytes = 8u << 20;

/// Asks for huge pages over the whole pages inside [data, data + size). The advice is only a
/// wish: a kernel without transparent huge pages, or that refuses, leaves normal pages.
void AdviseHugePages(char* data, std::size_t size) {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) {
        return;
    }
    const std::uintptr_t page = static_cast<std::uintptr_t>(pageSize);
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

}  // namespace

void ReservePageBuffer(std::string& buffer, std::size_t bytes) {
    if (buffer.capacity() >= bytes) {
        return;
    }
    buffer.reserve(bytes);
    if (buffer.capacity() >= kAdvisedBytes) {
        AdviseHugePages(buffer.data(), buffer.capacity());
    }
}
