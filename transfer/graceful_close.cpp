#include "transfer/graceful_close.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

/// How long a close waits for the server to close its side.
constexpr auto kDrainLimit = std::chrono::milliseconds(1000);

int CloseGracefully(void*, curl_socket_t socket) {
    ::shutdown(socket, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
    char discarded[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{socket, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        if (::recv(socket, discarded, sizeof discarded, 0) <= 0) {
            break;  // the server closed its side (or the socket failed): nothing more comes
        }
    }
    return ::close(socket);
}

}  // namespace

void CloseSocketsGracefully(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, CloseGracefully);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, nullptr);
}
