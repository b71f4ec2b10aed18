/*
 * Listens on a loopback port, gives each accepted connection its own thread, reads one request
 * there, stores a copy and writes back the string the handler returns. The constructor starts the
 * accepting thread once the port is known; the destructor raises the stop flag, joins that thread,
 * then the workers, and closes the listener last. One mutex guards the stored requests and pairs
 * the stop flag with the condition variable that pause waits on.
 */
#include "http/loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include <zlib.h>

namespace larkspan::testing {
namespace {

// A timeout and a poll error both come back as false (0 and -1). A hang-up counts as readable, so
// the recv that follows is what sees the end of the stream.
bool wait_readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) > 0;
}

std::string lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

std::string http_response(int status, std::string_view reason, const Fields& headers, std::string_view body) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

std::string gzip(std::string_view bytes) {
    z_stream z{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own wrapper.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives the worst-case size for this stream, so one Z_FINISH call has room for
    // the whole result; the string is cut to total_out afterwards.
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("socket");
    // The zeroed sin_port asks the kernel for a free port, which getsockname reads back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("bind");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
    {
        // Setting the flag under the mutex keeps a pause that has just tested it from falling
        // asleep after the notification.
        std::lock_guard hold(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // Only the acceptor adds to workers_, so it has to end before the vector is walked without a
    // lock.
    acceptor_.join();
    for (auto& worker : workers_)
        worker.join();
    ::close(listener_);
}

std::string LoopbackServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<ReceivedRequest> LoopbackServer::requests() const {
    std::lock_guard hold(mutex_);
    return requests_;
}

void LoopbackServer::pause(std::chrono::milliseconds time) {
    std::unique_lock hold(mutex_);
    stopped_.wait_for(hold, time, [this] { return stopping_.load(); });
}

void LoopbackServer::accept_loop() {
    while (!stopping_) {
        // The short timeout brings the loop back to stopping_ about every 20 ms while no client
        // connects.
        if (!wait_readable(listener_, 20)) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackServer::serve(int fd) {
    std::string data;
    char buffer[65536];
    std::size_t head_end = std::string::npos;
    auto receive = [&]() {
        if (!wait_readable(fd, 5000)) return false;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(got));
        return true;
    };
    // The search covers all the data so far, so a terminator split between two reads is still
    // found.
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos)
        if (!receive()) break;
    if (head_end != std::string::npos) {
        ReceivedRequest request;
        std::size_t line_start = 0;
        std::size_t content_length = 0;
        while (line_start < head_end) {
            const std::size_t line_end = data.find("\r\n", line_start);
            const std::string line = data.substr(line_start, line_end - line_start);
            if (request.request_line.empty()) {
                request.request_line = line;
            } else {
                request.header_lines.push_back(line);
                // The prefix is 15 characters long and stoul skips the space after it, so
                // "Content-Length: 7" gives 7.
                if (lower(line).starts_with("content-length:")) content_length = std::stoul(line.substr(15));
            }
            line_start = line_end + 2;
        }
        while (data.size() < head_end + 4 + content_length)
            if (!receive()) break;
        request.body = data.substr(head_end + 4, content_length);
        {
            // The request is stored and the lock released before the handler runs, because a
            // handler may call requests or pause, which take the same mutex.
            std::lock_guard hold(mutex_);
            requests_.push_back(request);
        }
        const std::string response = handler_(request, *this);
        std::size_t sent = 0;
        while (sent < response.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed connection into an error return instead of a SIGPIPE that would end the test
            // process.
            const ssize_t n = ::send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break; // the client gave up (a limit or a timeout)
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
        // Let the client read everything before the connection goes away.
        while (wait_readable(fd, 2000) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
    }
    ::close(fd);
}

} // namespace larkspan::testing
