/*
 * Runs each request as a blocking libcurl transfer on the caller's thread. HttpClient::exchange
 * takes an easy handle from the pool, sets its options, and performs the transfer while on_header
 * and on_body fill a Transfer on its stack. It reads what it needs from the handle, gives it back,
 * and only then builds a Response or a SendError. A handle belongs to one call at a time; the idle
 * lists are what calls share, under the pool's mutex. The options point at locals of exchange and
 * at the request, so a handle must be reset before it is kept.
 */
#include <curl/curl.h>

#include <mutex>

#include "net/net.h"

namespace bw::net {

namespace {

bool global_init() {
  // A function-local static is initialised once even when threads race here, so a failure is
  // remembered and not retried.
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}

// Strips line ends at the back too, which turns the line closing a head into an empty view for
// on_header.
std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// What one transfer collects. Interim (1xx) heads are read and dropped.
struct Transfer {
  long status = 0;
  std::string reason;
  std::optional<std::string> content_type;
  // Set at the blank line that ends a final head; exchange uses it to tell a failure before the
  // reply from one within its body.
  bool head_done = false;
  std::string body;
  std::size_t max_body = 0;
  bool too_large = false;
};

void read_status_line(Transfer& t, std::string_view line) {
  // "HTTP/1.1 404 Not Found" or "HTTP/2 200"
  t.status = 0, t.reason.clear(), t.content_type.reset();
  auto space = line.find(' ');
  if (space == std::string_view::npos) return;
  auto rest = line.substr(space + 1);
  // For "HTTP/1.1 404 Not Found" the code is "404", built up as 4, 40, 404, and the reason is "Not
  // Found". "HTTP/2 200" has no second blank, so the reason stays empty and exchange puts in the
  // standard phrase.
  auto end = rest.find(' ');
  auto code = rest.substr(0, end);
  for (char c : code) {
    if (c < '0' || c > '9') return;
    t.status = t.status * 10 + (c - '0');
  }
  if (end != std::string_view::npos) t.reason = std::string(trim_ows(rest.substr(end + 1)));
}

// libcurl calls this once per header line; returning anything but the full length would abort the
// transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::string_view line = trim_ows(std::string_view(data, size * count));
  if (line.starts_with("HTTP/")) {
    read_status_line(t, line);
  } else if (line.empty()) {
    // The blank line after a 100 head leaves head_done false, as the real reply is still to come.
    if (t.status >= 200) t.head_done = true;
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    // The first Content-Type of a head is kept and later ones are ignored.
    if (!t.content_type && equals_ignoring_case(line.substr(0, colon), "content-type")) {
      t.content_type = std::string(trim_ows(line.substr(colon + 1)));
    }
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  // Checked before appending, so the body never grows past the limit: with a limit of 1000 and 900
  // bytes held, 100 more fit and 101 do not.
  if (t.max_body && t.body.size() + size * count > t.max_body) {
    t.too_large = true;
    return 0;  // ends the transfer with a write error
  }
  t.body.append(data, size * count);
  return size * count;
}

// Owns the header lines. libcurl does not copy the list, so this object has to outlive
// curl_easy_perform.
struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

void set_method_and_body(CURL* h, const Request& request, HeaderList& headers) {
  bool has_content_type = false;
  for (const auto& [name, value] : request.headers) {
    headers.add(name + ": " + value);
    has_content_type = has_content_type || equals_ignoring_case(name, "content-type");
  }
  headers.add("Expect:");  // no 100-continue round trip for larger bodies
  if (request.body) {
    if (!has_content_type) headers.add("Content-Type: application/json");
    // The explicit size lets a body hold NUL bytes. POSTFIELDS keeps only a pointer, so the
    // request must live until the transfer ends; it also selects POST, which CUSTOMREQUEST then
    // replaces with the real method name.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    // NOBODY also tells libcurl not to wait for a body, which a HEAD reply lacks even if it states
    // a length.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);
}

}  // namespace

// Idle easy handles: each keeps its own live connections, so reusing one reuses them. After a
// burst of requests only a few are kept; the others close, and their connections with them.
// Writes keep handles of their own, so that while reads hold every connection (a client that
// does not answer them) a write still finds one made.
struct HttpClient::Pool {
  static constexpr std::size_t kMaxIdleReads = 4;
  static constexpr std::size_t kMaxIdleWrites = 2;

  std::mutex mu;
  std::vector<CURL*> idle_reads;
  std::vector<CURL*> idle_writes;

  ~Pool() {
    for (CURL* h : idle_reads) curl_easy_cleanup(h);
    for (CURL* h : idle_writes) curl_easy_cleanup(h);
  }
  CURL* take(bool write) {
    {
      std::lock_guard lock(mu);
      // A write tries its own list first and then borrows an idle read handle; a read never takes
      // a write handle. Taking from the back reuses the handle given back last.
      for (auto* idle : {write ? &idle_writes : &idle_reads, &idle_reads}) {
        if (!idle->empty()) {
          CURL* h = idle->back();
          idle->pop_back();
          return h;
        }
      }
    }
    // Made outside the lock, with no cap on handles in use. The result may be null, which exchange
    // checks.
    return curl_easy_init();
  }
  void give(CURL* h, bool write) {
    // Drops the pointers to the finished call's locals but keeps the live connections.
    curl_easy_reset(h);
    {
      std::lock_guard lock(mu);
      auto& idle = write ? idle_writes : idle_reads;
      // If 32 reads end together, 4 handles stay and the other 28 are closed below, after the lock
      // is released.
      if (idle.size() < (write ? kMaxIdleWrites : kMaxIdleReads)) {
        idle.push_back(h);
        return;
      }
    }
    curl_easy_cleanup(h);
  }
};

HttpClient::HttpClient(ClientOptions options, std::unique_ptr<Pool> pool)
    : options_(options), pool_(std::move(pool)) {}

HttpClient::~HttpClient() = default;

Result<std::shared_ptr<HttpClient>> HttpClient::create(ClientOptions options) {
  if (!global_init()) return Err{"libcurl could not be initialised"};
  CURL* probe = curl_easy_init();
  if (!probe) return Err{"libcurl could not make a transfer handle"};
  auto pool = std::make_unique<Pool>();
  // The probe is kept as the first idle handle, so the first request uses it.
  pool->idle_reads.push_back(probe);
  return std::shared_ptr<HttpClient>(new HttpClient(options, std::move(pool)));
}

std::variant<Response, SendError> HttpClient::exchange(const Request& request) const {
  // Any method but GET and HEAD counts as a write; take and give must be told the same.
  const bool write = request.method != "GET" && request.method != "HEAD";
  CURL* h = pool_->take(write);
  if (!h) {
    return SendError{0, "error building request for " + request.url + ": out of memory", false};
  }
  Transfer t;
  t.max_body = options_.max_body_bytes;
  HeaderList headers;
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  // The "*" matches every host, so proxies named in the environment are not used.
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  // Keeps libcurl from using signals for time-outs, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.total_timeout.count()));
  if (options_.accept_invalid_certs) {
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  if (request.basic_auth) {
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(h, CURLOPT_USERNAME, request.basic_auth->first.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, request.basic_auth->second.c_str());
  }
  set_method_and_body(h, request, headers);

  const CURLcode rc = curl_easy_perform(h);
  // Both figures must be read before give, which resets the handle and may let another thread take
  // it.
  long code = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  // The bytes of the request written to the connection: none while it was never connected or
  // its handshake failed.
  long request_bytes = 0;
  curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &request_bytes);
  pool_->give(h, write);

  if (rc != CURLE_OK) {
    const std::string detail =
        t.too_large ? "the reply is longer than " + std::to_string(t.max_body) + " bytes"
                    : std::string(error[0] ? error : curl_easy_strerror(rc));
    // A body that stalls after a 503 head reports 503; a server that never answers reports 0.
    if (t.head_done) {
      return SendError{code ? code : t.status,
                       "error reading response body from " + request.url + ": " + detail};
    }
    return SendError{0, "error sending request for " + request.url + ": " + detail,
                     request_bytes > 0};
  }
  Response response;
  response.status = code ? code : t.status;
  response.reason = t.reason.empty() ? std::string(standard_reason(response.status)) : t.reason;
  response.content_type = t.content_type.value_or("");
  response.body = decode_body(std::move(t.body), response.content_type);
  return response;
}

}  // namespace bw::net
