/*
 * Runs an HTTPS server on a free loopback port inside the test process, with one self-signed
 * certificate shared by the whole process. One thread accepts connections, and each connection
 * gets its own thread, which reads a request, records it, asks the handler for a reply and writes
 * it, over and over while the connection lasts. mu_ guards what these threads share with the test,
 * and cv_ wakes whoever waits for a request, a release or the stop. Stopping shuts the sockets
 * down so that blocked threads return, then joins them; the TLS context may be freed only after
 * that.
 */
#include "net/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "net/net.h"

namespace bw::net::testing {

namespace {

// Ends the whole process, so the setup code after a check can rely on what was checked.
[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "test server: %s\n", what);
  std::abort();
}

struct Identity {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

// A P-256 key and a self-signed certificate for 127.0.0.1, made once per process.
const Identity& identity() {
  // The static is built once even when several threads ask first. Every server therefore shows the
  // same certificate, the one certificate_file() writes out.
  static const Identity id = [] {
    Identity made;
    made.key = EVP_EC_gen("P-256");
    made.cert = X509_new();
    if (!made.key || !made.cert) die("cannot make a key");
    // The field counts from zero, so 2 means version 3, the version that allows the extension
    // added below.
    X509_set_version(made.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made.cert), 1);
    // Valid from one hour ago until one day from now, in seconds.
    X509_gmtime_adj(X509_getm_notBefore(made.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(made.cert), 86400);
    X509_set_pubkey(made.cert, made.key);
    X509_NAME* name = X509_get_subject_name(made.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs.
    X509_set_issuer_name(made.cert, name);
    // The address as a subject alternative name, so clients that verify can trust this
    // certificate through certificate_file().
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, made.cert, made.cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1");
    // X509_add_ext() stores a copy, so san is still ours to free.
    if (!san || !X509_add_ext(made.cert, san, -1)) die("cannot name the address");
    X509_EXTENSION_free(san);
    // Signing comes last because the signature covers everything set above; a later change would
    // make it invalid.
    if (!X509_sign(made.cert, made.key, EVP_sha256())) die("cannot sign the certificate");
    return made;
  }();
  return id;
}

}  // namespace

std::string TestServer::certificate_file() {
  // Written on the first call and reused after that. The process id in the name keeps test
  // programs running at the same time from overwriting each other's file.
  static const std::string path = [] {
    std::string file = (std::filesystem::temp_directory_path() /
                        ("bw-test-server-" + std::to_string(::getpid()) + ".pem"))
                           .string();
    FILE* out = std::fopen(file.c_str(), "w");
    if (!out || !PEM_write_X509(out, identity().cert)) die("cannot write the certificate");
    std::fclose(out);
    return file;
  }();
  return path;
}

namespace {

// Binds to port 0, so the system chooses, and stores the chosen port. The socket is not listening
// yet: the constructor does that itself, and closed_port() needs it never to happen.
int listen_loopback(std::uint16_t* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) die("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) die("bind");
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) die("getsockname");
  *port = ntohs(addr.sin_port);
  return fd;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Reads one request from the connection; nothing when it ends first.
std::optional<RecordedRequest> read_request(SSL* ssl, std::string& buffer) {
  char chunk[4096];
  std::size_t head_end;
  // The buffer may already hold the next request, left over from the previous read on this
  // connection; then nothing is read here.
  while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    int n = SSL_read(ssl, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  RecordedRequest request;
  std::string_view head(buffer.data(), head_end);
  auto line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  // The target lies between the first and last space. "GET /a HTTP/1.1" has them at 3 and 6, which
  // gives "/a". A line with no space or only one ends the connection.
  auto sp1 = line.find(' '), sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return std::nullopt;
  request.method = line.substr(0, sp1);
  request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::size_t content_length = 0;
  // line_end is the end of the line before. head leaves out the closing blank line, so the last
  // header finds no "\r\n" and the loop ends after it.
  while (line_end != std::string_view::npos) {
    auto start = line_end + 2;
    line_end = head.find("\r\n", start);
    line = head.substr(start, line_end == std::string_view::npos ? head.npos : line_end - start);
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    auto value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    auto name = lower(std::string(line.substr(0, colon)));
    if (name == "content-length") content_length = std::stoul(std::string(value));
    request.headers.emplace_back(std::move(name), std::string(value));
  }
  // head and line point into the buffer and are invalid from here on; what is needed from them has
  // been copied.
  buffer.erase(0, head_end + 4);
  while (buffer.size() < content_length) {
    int n = SSL_read(ssl, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  request.body = buffer.substr(0, content_length);
  // Bytes past this body belong to the next request and stay for the next call.
  buffer.erase(0, content_length);
  return request;
}

// Goes on after a partial write and gives false once the connection fails. Empty data succeeds
// without a call to SSL_write().
bool write_all(SSL* ssl, std::string_view data) {
  while (!data.empty()) {
    int n = SSL_write(ssl, data.data(), static_cast<int>(data.size()));
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string head_of(const Reply& reply) {
  // A reason given by the test wins even when it is empty, and the status line then ends right
  // after the number.
  std::string reason = reply.reason ? *reply.reason : std::string(standard_reason(reply.status));
  std::string head = "HTTP/1.1 " + std::to_string(reply.status);
  if (!reason.empty()) head += " " + reason;
  head += "\r\n";
  bool has_length = false;
  for (const auto& [name, value] : reply.headers) {
    head += name + ": " + value + "\r\n";
    has_length = has_length || lower(name) == "content-length";
  }
  // A Content-Length from the handler is kept as it is, so a test can announce a length that
  // differs from the body.
  if (!has_length) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  return head + "\r\n";
}

}  // namespace

// The caller must pass the name in lower case, as read_request() stores it. The first of several
// equal headers is returned.
std::optional<std::string> RecordedRequest::header(std::string_view lower_name) const {
  for (const auto& [name, value] : headers) {
    if (name == lower_name) return value;
  }
  return std::nullopt;
}

TestServer::TestServer(Handler handler) : handler_(std::move(handler)) {
  std::signal(SIGPIPE, SIG_IGN);  // a client that hung up must not end the test
  const auto& id = identity();
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate(ctx, id.cert) != 1 ||
      SSL_CTX_use_PrivateKey(ctx, id.key) != 1) {
    die("cannot set up TLS");
  }
  ctx_ = ctx;
  listen_fd_ = listen_loopback(&port_);
  if (::listen(listen_fd_, 64) != 0) die("listen");
  // Started last, since the thread uses the listening socket and the connections use the TLS
  // context.
  acceptor_ = std::thread([this] { accept_loop(); });
}

TestServer::~TestServer() {
  stop();
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::string TestServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TestServer::set_handler(Handler handler) {
  std::lock_guard lock(mu_);
  handler_ = std::move(handler);
}

std::vector<RecordedRequest> TestServer::requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

// Counts requests as soon as they are read, before they are answered. False means the time ran out
// first.
bool TestServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void TestServer::release() {
  std::lock_guard lock(mu_);
  // Nothing here takes the release back, so later held replies go out without waiting.
  released_ = true;
  cv_.notify_all();
}

bool TestServer::wait_released() {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return released_ || stopping_; });
  // False means the server is stopping, even if a release came as well.
  return !stopping_;
}

void TestServer::stop() {
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mu_);
    // A second call, such as the destructor's after a test's own stop(), has nothing left to do.
    if (stopping_) return;
    stopping_ = true;
    cv_.notify_all();
    ::shutdown(listen_fd_, SHUT_RDWR);  // wakes the blocked accept()
    // Only shut down, not closed: each serve() still uses its descriptor and closes it itself.
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  // Joined without the lock, which accept_loop() may need in order to finish. After this no
  // connection can be added.
  acceptor_.join();
  ::close(listen_fd_);
  {
    std::lock_guard lock(mu_);
    // Taken out under the lock but joined outside it, because serve() locks mu_ on its way out.
    connections.swap(connections_);
  }
  for (auto& t : connections) t.join();
}

void TestServer::accept_loop() {
  while (true) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard lock(mu_);
    // A connection accepted just as stop() ran is not in open_fds_ and would not be shut down
    // there, so it is closed here.
    if (stopping_) {
      ::close(fd);
      return;
    }
    open_fds_.push_back(fd);
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void TestServer::serve(int fd) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
  SSL_set_fd(ssl, fd);
  std::string buffer;
  // A client that refuses the certificate fails the handshake; the loop is skipped and no request
  // is recorded.
  bool open = SSL_accept(ssl) == 1;
  while (open) {
    auto request = read_request(ssl, buffer);
    if (!request) break;
    Handler handler;
    {
      std::lock_guard lock(mu_);
      requests_.push_back(*request);
      // The handler is copied and called without the lock, so it may take its time or call the
      // server's own methods. set_handler() applies from the next request on.
      handler = handler_;
      cv_.notify_all();
    }
    Reply reply;
    if (handler) {
      reply = handler(*request);
    } else {
      reply.body = "{}";
    }
    // A held reply waits before any byte is sent, and a stop drops it.
    if (reply.hold && !wait_released()) break;
    if (reply.action == Reply::Action::Close) break;
    if (reply.action == Reply::Action::StallBody) {
      // The head announces the full length but only half the body follows, rounded down: 5 of 10
      // bytes, 2 of 5. The connection then stays silent until a release or the stop, and closes.
      write_all(ssl, head_of(reply) + reply.body.substr(0, reply.body.size() / 2));
      wait_released();
      break;
    }
    // HEAD gets the same head, with the length of the body, but no body. After a complete write
    // the connection is kept for another request.
    open = write_all(ssl, head_of(reply) + (request->method == "HEAD" ? "" : reply.body));
  }
  SSL_free(ssl);
  std::lock_guard lock(mu_);
  // Removed and closed under one lock, so stop() cannot shut down a number that the system has
  // already given to something else.
  open_fds_.erase(std::find(open_fds_.begin(), open_fds_.end(), fd));
  ::close(fd);
}

// The port was bound for a moment but never listened on, so a connection to it is refused as long
// as nothing else takes it.
std::uint16_t closed_port() {
  std::uint16_t port = 0;
  ::close(listen_loopback(&port));
  return port;
}

}  // namespace bw::net::testing
