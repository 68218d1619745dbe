// A small HTTP server on 127.0.0.1 for the update client's tests: it records every request
// and answers each with one scripted answer. One connection at a time, one request each.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace korvane::testing {

struct ScriptedAnswer {
    int status = 200;
    std::string body;
    // false: no Content-Length; the answer ends where the connection does.
    bool announceLength = true;
    // Waited between reading the request and answering; stopping the server cuts it short.
    std::chrono::milliseconds delay{0};
    // Close the connection once the request is read, answering nothing.
    bool closeWithoutAnswer = false;
};

struct ReceivedRequest {
    std::string method;
    std::string target;
    // In arrival order; values without the blanks after the colon.
    std::vector<std::pair<std::string, std::string>> headers;
    // The bytes after the header block, as many as Content-Length says.
    std::string body;

    // Every value of the header `name` (case-insensitive), in order.
    std::vector<std::string> header(std::string_view name) const;
};

class LocalHttpServer {
  public:
    // Picks the answer to a request (server thread).
    using Chooser = std::function<ScriptedAnswer(const ReceivedRequest&)>;

    explicit LocalHttpServer(ScriptedAnswer answer = {});
    explicit LocalHttpServer(Chooser choose);
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;
    // Stops the server thread and waits for it.
    ~LocalHttpServer();

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "") const;
    std::vector<ReceivedRequest> requests() const;

  private:
    void start();
    void run();
    void serve(int connection);
    bool readRequest(int connection, ReceivedRequest& request);
    void sendAnswer(int connection, const ScriptedAnswer& answer);
    // Waits until `fd` is ready for `events` or the server is stopped; false when stopped.
    bool waitFor(int fd, short events);

    ScriptedAnswer answer_;
    Chooser choose_;
    int listener_ = -1;
    int wake_ = -1;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 that is bound but not listening: connecting to it is refused, and
// no other program can take it while this lives.
class RefusingPort {
  public:
    RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    ~RefusingPort();

    std::string url(std::string_view path = "") const;

  private:
    int socket_ = -1;
    uint16_t port_ = 0;
};

}  // namespace korvane::testing
