/*
 * Runs a loopback HTTP server on one background thread that serves connections one after another:
 * it reads the header block and a Content-Length body, records the request under a mutex, then
 * sends a fixed scripted answer or one picked by a chooser. An eventfd is the stop signal: every
 * poll the thread makes also waits on it, and the destructor sets it before joining. RefusingPort
 * only binds a loopback port and never listens, so connections to its URL are refused.
 */
#include "tests/update/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <gtest/gtest.h>

namespace korvane::testing {
namespace {

// A request whose blank line has not come within this many bytes counts as incomplete.
constexpr std::size_t kMaxHeaderBlock = 64 * 1024;

// Binds a TCP socket to 127.0.0.1 on a port the system picks; -1 on failure.
int bindLoopback(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back the one chosen.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::string loopbackUrl(uint16_t port, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

// Trims only spaces and tabs, at both ends.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The request line and the header lines, without the blank line that ends them.
void parseHeaderBlock(std::string_view block, ReceivedRequest& request) {
    std::vector<std::string_view> lines;
    while (!block.empty()) {
        // The last line is kept even without a closing CRLF.
        const auto end = block.find("\r\n");
        lines.push_back(block.substr(0, end));
        block = end == std::string_view::npos ? std::string_view{} : block.substr(end + 2);
    }
    if (lines.empty()) {
        return;
    }
    // For "GET /a HTTP/1.1" the method is "GET" and the target "/a"; a line without a space
    // becomes the method whole and leaves the target empty.
    const std::string_view requestLine = lines.front();
    const auto space = requestLine.find(' ');
    request.method = requestLine.substr(0, space);
    if (space != std::string_view::npos) {
        const std::string_view rest = requestLine.substr(space + 1);
        request.target = rest.substr(0, rest.find(' '));
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].find(':');
        // Lines without a colon are skipped; names keep their case and repeated headers are kept
        // in order.
        if (colon != std::string_view::npos) {
            request.headers.emplace_back(lines[i].substr(0, colon),
                                         trimmed(lines[i].substr(colon + 1)));
        }
    }
}

}  // namespace

// Matches names without regard to case and returns all values in the order received; empty when
// the header is absent.
std::vector<std::string> ReceivedRequest::header(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0) {
            values.push_back(value);
        }
    }
    return values;
}

LocalHttpServer::LocalHttpServer(ScriptedAnswer answer) : answer_(std::move(answer)) { start(); }

LocalHttpServer::LocalHttpServer(Chooser choose) : choose_(std::move(choose)) { start(); }

void LocalHttpServer::start() {
    listener_ = bindLoopback(port_);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    // On failure the test is marked failed and no thread starts, so the server answers nothing.
    if (listener_ < 0 || wake_ < 0 || ::listen(listener_, 16) != 0) {
        ADD_FAILURE() << "the local HTTP server could not start: errno " << errno;
        return;
    }
    thread_ = std::thread([this] { run(); });
}

// The wake signal and join come before the closes, so the thread never polls a closed descriptor.
LocalHttpServer::~LocalHttpServer() {
    if (wake_ >= 0) {
        const uint64_t one = 1;
        // The counter stays set: every later wait of the server thread returns at once.
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    if (listener_ >= 0) {
        ::close(listener_);
    }
    if (wake_ >= 0) {
        ::close(wake_);
    }
}

std::string LocalHttpServer::url(std::string_view path) const {
    return loopbackUrl(port_, path);
}

std::vector<ReceivedRequest> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LocalHttpServer::waitFor(int fd, short events) {
    pollfd fds[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
    while (true) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // The wake descriptor is checked first, so a stop wins even when the socket is ready too.
        if (ready < 0 || fds[1].revents != 0) {
            return false;
        }
        return true;
    }
}

// Connections are served strictly one at a time; the next accept waits until serve returns.
void LocalHttpServer::run() {
    while (waitFor(listener_, POLLIN)) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        serve(connection);
        ::close(connection);
    }
}

void LocalHttpServer::serve(int connection) {
    ReceivedRequest request;
    const bool complete = readRequest(connection, request);
    {
        std::lock_guard lock(mutex_);
        // The request is recorded before any answer is chosen, so incomplete requests show up in
        // requests() too.
        requests_.push_back(request);
    }
    // The chooser is only asked about complete requests; otherwise the fixed answer is used.
    const ScriptedAnswer answer = choose_ && complete ? choose_(request) : answer_;
    if (!complete || answer.closeWithoutAnswer) {
        return;
    }
    if (answer.delay.count() > 0) {
        pollfd wake{wake_, POLLIN, 0};
        // poll returns 0 only when the delay runs out; a stop or a poll error ends the connection
        // unanswered.
        if (::poll(&wake, 1, static_cast<int>(answer.delay.count())) != 0) {
            return;  // stopped (or poll failed): no answer
        }
    }
    sendAnswer(connection, answer);
}

// Parses the header block once, then reads until Content-Length bytes follow it. For a blank line
// at offset 100 and Content-Length 5, the body starts at 104 and the request is complete once 109
// bytes are in; later bytes are ignored. A missing or unreadable length means an empty body.
bool LocalHttpServer::readRequest(int connection, ReceivedRequest& request) {
    std::string received;
    std::size_t bodyStart = std::string::npos;
    std::size_t bodyLength = 0;
    char chunk[4096];
    while (true) {
        if (bodyStart == std::string::npos) {
            const auto blockEnd = received.find("\r\n\r\n");
            if (blockEnd != std::string::npos) {
                parseHeaderBlock(std::string_view(received).substr(0, blockEnd), request);
                const auto lengths = request.header("Content-Length");
                bodyLength =
                    lengths.empty() ? 0 : std::strtoul(lengths.front().c_str(), nullptr, 10);
                bodyStart = blockEnd + 4;
            } else if (received.size() > kMaxHeaderBlock) {
                return false;
            }
        }
        if (bodyStart != std::string::npos && received.size() >= bodyStart + bodyLength) {
            request.body = received.substr(bodyStart, bodyLength);
            return true;
        }
        if (!waitFor(connection, POLLIN)) {
            return false;
        }
        const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 means the peer closed; whatever body arrived is kept, but the request
        // counts as incomplete.
        if (got <= 0) {
            if (bodyStart != std::string::npos) {
                request.body = received.substr(bodyStart);
            }
            return false;
        }
        received.append(chunk, static_cast<std::size_t>(got));
    }
}

// The reason text is "OK" only for 200. Without a Content-Length the client can only find the end
// of the body from the close; after the last byte the write side is shut down for that reason.
void LocalHttpServer::sendAnswer(int connection, const ScriptedAnswer& answer_) {
    std::string text = "HTTP/1.1 " + std::to_string(answer_.status) +
                       (answer_.status == 200 ? " OK" : " Scripted") +
                       "\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (answer_.announceLength) {
        text += "Content-Length: " + std::to_string(answer_.body.size()) + "\r\n";
    }
    text += "\r\n" + answer_.body;
    std::size_t sent = 0;
    while (sent < text.size()) {
        if (!waitFor(connection, POLLOUT)) {
            return;
        }
        // MSG_NOSIGNAL keeps a client that has gone away from raising SIGPIPE in the test process.
        const ssize_t n = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // the client gave up (a refused answer)
        }
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(connection, SHUT_WR);
}

// The socket is bound but never listens, so the port stays held and connections to it are refused.
RefusingPort::RefusingPort() {
    socket_ = bindLoopback(port_);
    if (socket_ < 0) {
        ADD_FAILURE() << "no port could be bound: errno " << errno;
    }
}

RefusingPort::~RefusingPort() {
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

std::string RefusingPort::url(std::string_view path) const {
    return loopbackUrl(port_, path);
}

}  // namespace korvane::testing
