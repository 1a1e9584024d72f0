/*
 * Listens on a free loopback port and serves connections one after another on a single background
 * thread. The constructor listens before it starts the thread, so a client may connect once port()
 * is nonzero. Serve accepts a connection and Answer reads the request head, records it and then
 * behaves as the mode says. While the thread runs, only stop_ and requests_ change; the first is
 * atomic and the second is guarded by mutex_.
 */
#pragma once

// A tiny HTTP server on 127.0.0.1 for the version-query tests: it answers each connection the
// way the test chose (a fixed reply, silence, or a reply dribbled byte by byte) and keeps the
// requests it read. POSIX sockets, or Winsock on Windows.

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vellicor::testing {

#if defined(_WIN32)
using Socket = SOCKET;
constexpr Socket No_Socket = INVALID_SOCKET;
inline void Close_Socket(Socket s) {
    ::closesocket(s);
}
inline int Poll(pollfd* p, unsigned long count, int timeout) {
    return ::WSAPoll(p, count, timeout);
}
inline long long Send(Socket s, const char* data, std::size_t size) {
    // Winsock takes the length as an int, so a size must fit in one.
    return ::send(s, data, static_cast<int>(size), 0);
}
inline long long Receive(Socket s, char* data, std::size_t size) {
    return ::recv(s, data, static_cast<int>(size), 0);
}
#else
using Socket = int;
constexpr Socket No_Socket = -1;
inline void Close_Socket(Socket s) {
    ::close(s);
}
inline int Poll(pollfd* p, nfds_t count, int timeout) {
    return ::poll(p, count, timeout);
}
// MSG_NOSIGNAL: a client that went away is no reason to end the test program.
inline long long Send(Socket s, const char* data, std::size_t size) {
    return ::send(s, data, size, MSG_NOSIGNAL);
}
inline long long Receive(Socket s, char* data, std::size_t size) {
    return ::recv(s, data, size, 0);
}
#endif

class Loopback_Http_Server {
public:
    // Reply sends the text once and closes, Silent reads the request and sends nothing, Dribble
    // sends the text over and over.
    enum class Mode { Reply, Silent, Dribble };

    Loopback_Http_Server(Mode mode, std::string reply) : mode_(mode), reply_(std::move(reply)) {
#if defined(_WIN32)
        WSADATA data;
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            return;
        }
#endif
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so servers can run side by side; getsockname
        // then tells which one it was.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (listener_ == No_Socket ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        // Started in the constructor's body, when mutex_ and requests_ exist as well, although
        // they are declared after thread_.
        thread_ = std::thread([this] { Serve(); });
    }
    ~Loopback_Http_Server() {
        // The thread uses listener_, so it is stopped and joined before the socket is closed.
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (listener_ != No_Socket) {
            Close_Socket(listener_);
        }
#if defined(_WIN32)
        ::WSACleanup();
#endif
    }
    // The thread holds `this`, so the object must not be copied or moved to another place.
    Loopback_Http_Server(const Loopback_Http_Server&) = delete;
    Loopback_Http_Server& operator=(const Loopback_Http_Server&) = delete;

    // 0 when the server could not start.
    unsigned short port() const {
        return port_;
    }

    std::vector<std::string> requests() const {
        // Returns a copy made under the lock, so a test can look through it while the server goes
        // on.
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // A whole HTTP/1.0 reply with `status` and `body`.
    static std::string Http_Reply(const std::string& status, const std::string& body,
                                  const std::string& extra_headers = {}) {
        // Each line in `extra_headers` must bring its own "\r\n", or it would run into
        // Content-Length.
        return "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\n" + extra_headers +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

private:
    // Waits up to 20 ms for `fd` to be ready; false when it is not (or the server stops).
    bool Ready(Socket fd, short events) const {
        pollfd p{fd, events, 0};
        // A closed or failed connection counts as ready too; the receive that follows then returns
        // 0 or less.
        return Poll(&p, 1, 20) > 0;
    }

    void Serve() {
        while (!stop_) {
            if (!Ready(listener_, POLLIN)) {
                continue;
            }
            const Socket client = ::accept(listener_, nullptr, nullptr);
            if (client == No_Socket) {
                continue;
            }
            Answer(client);
            Close_Socket(client);
        }
    }

    void Answer(Socket client) {
        std::string request;
        char buffer[1024];
        // The head may arrive in pieces, so reading goes on until the blank line that ends it.
        while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
            if (!Ready(client, POLLIN)) {
                continue;
            }
            const long long got = Receive(client, buffer, sizeof buffer);
            // A client that leaves before the blank line adds no entry to requests_.
            if (got <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(got));
        }
        {
            // Recorded before anything is sent, so a client that has its reply will find its
            // request in requests().
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        switch (mode_) {
        case Mode::Reply:
            (void)Send(client, reply_.data(), reply_.size());
            break;
        case Mode::Silent:
            // Holds the connection open until the client closes it or sends more, or the server
            // stops.
            while (!stop_ && Ready(client, POLLIN) == false) {
            }
            break;
        case Mode::Dribble:
            // One byte every 100 ms: always busy, never done.
            for (std::size_t i = 0; !stop_; i = (i + 1) % reply_.size()) {
                // The index wraps to the start, so the reply must not be empty. A failed send
                // means the client has gone.
                if (Send(client, &reply_[i], 1) != 1) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            break;
        }
    }

    Socket listener_ = No_Socket;
    Mode mode_;
    std::string reply_;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

} // namespace vellicor::testing
