#include "platform/secret_wipe.h"

void WipeBytes(void* data, std::size_t size) {
    volatile char* bytes = static_cast<char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = '\0';
    }
}

void WipeSecret(std::string& secret) {
    // A volatile write keeps the compiler from dropping the wipe of memory about to be freed.
    volatile char* bytes = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) {
        bytes[i] = '\0';
    }
}
