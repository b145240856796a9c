// The HTTP client on Windows: WinHTTP in asynchronous mode, so that the whole request (connect,
// send, head and body) has one true time-out, as libcurl gives on Linux; the same failures and
// texts as there.
#include <windows.h>
// After windows.h, which they need.
#include <wincrypt.h>
#include <winhttp.h>

#include <mutex>

#include "net/net.h"
#include "net/winhttp_win32.h"
#include "text/text_win32.h"

namespace bw::net {

namespace {

// WinHTTP's wording of its error codes, which live in winhttp.dll rather than the system.
// The texts of the failures a player may meet, for a system that has none of its own (wine).
const char* known_failure(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
      return "the operation timed out";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "could not connect to the server";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "the connection to the server was reset";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "the server's reply could not be read";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return "the secure connection could not be set up";
    case ERROR_WINHTTP_SECURE_FAILURE:
      return "the server's certificate was refused";
    case ERROR_WINHTTP_SECURE_INVALID_CA:
      return "the server's certificate comes from an authority that is not trusted";
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
      return "the server's certificate is for another host";
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return "the server's certificate has expired or is not valid yet";
    default:
      // Null tells winhttp_message to fall back to its general wording.
      return nullptr;
  }
}

// Prefers the system's text, then the table above, then a general phrase, and always adds the
// number: "the operation timed out (12002)". The result is therefore never empty, which exchange
// relies on to recognise a failure.
std::string winhttp_message(DWORD code) {
  const std::string message = text::system_message(code, GetModuleHandleW(L"winhttp.dll"));
  if (!message.empty()) return message + " (" + std::to_string(code) + ")";
  const char* known = known_failure(code);
  return std::string(known ? known : "WinHTTP error") + " (" + std::to_string(code) + ")";
}

std::string base64(std::string_view bytes) {
  DWORD size = 0;
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  // Without NOCRLF the output would contain line breaks, which would cut the Authorization header
  // short.
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  // The first call only measures and counts the closing NUL; the second returns the length without
  // it, hence the resize. For "riot:pa:ss", 10 bytes, that is 17 and then 16.
  CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, nullptr, &size);
  std::string out(size, '\0');
  CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, out.data(), &size);
  out.resize(size);
  return out;
}

// Asks for the size first and then for the text; a header that is absent gives no value.
std::optional<std::wstring> query_header(HINTERNET request, DWORD which) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  // Sizes are in bytes, not characters. "OK" needs 6 bytes with its NUL, so 3 characters are set
  // aside; the second call reports 4 bytes and the resize leaves 2.
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  value.resize(size / sizeof(wchar_t));
  return value;
}

// One request in flight. WinHTTP calls back on its own threads; the last call for the request
// handle is HANDLE_CLOSING. The caller and the callbacks share the exchange: the callbacks' share
// goes at HANDLE_CLOSING, so a caller whose time ran out returns at once.
struct Exchange {
  HINTERNET request = nullptr;
  // Manual-reset and initially unset: once signalled it stays so, and a request that finishes
  // before the caller starts to wait is not missed.
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // This and request_body are set before the request is sent and left alone while it runs, so they
  // need no lock.
  std::size_t max_body = 0;
  std::string request_body;

  std::mutex mu;  // guards what follows
  bool finished = false;
  bool sending = false;  // WinHTTP began to write the request to the connection
  DWORD error = 0;
  bool too_large = false;
  bool head = false;
  long status = 0;
  std::string reason;
  std::string content_type;
  std::string body;
  // WinHTTP fills this after WinHttpReadData has returned, so it has to live in the exchange. Only
  // the callbacks touch it, with one read under way at a time.
  std::vector<char> buffer;

  ~Exchange() { CloseHandle(done); }
  // Records the outcome and wakes the caller. The first call wins, so an error that comes later
  // cannot replace it. It takes mu, which is not recursive, so it must never be called with mu
  // held.
  void finish(DWORD failure = 0) {
    std::lock_guard lock(mu);
    if (finished) return;
    finished = true;
    error = failure;
    SetEvent(done);
  }
};

void read_head(Exchange& x) {
  DWORD status = 0, size = sizeof status;
  // The number flag makes WinHTTP write a DWORD instead of text.
  WinHttpQueryHeaders(x.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  std::lock_guard lock(x.mu);
  x.status = static_cast<long>(status);
  x.reason = text::narrow(query_header(x.request, WINHTTP_QUERY_STATUS_TEXT).value_or(L""));
  x.content_type = text::narrow(query_header(x.request, WINHTTP_QUERY_CONTENT_TYPE).value_or(L""));
  // From here on a failure counts as one of reading the body.
  x.head = true;
}

// Drives the request as a chain in which each completion starts the next step: sent, receive the
// reply, read the head, ask for data, read it, ask again, until no data is left or a step fails.
// As one operation is pending at a time, the steps do not overlap. A step that cannot even be
// started brings no completion, so its error must be passed to finish here or the caller would
// wait out its whole time.
void CALLBACK on_status(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                        DWORD length) {
  auto* share = reinterpret_cast<std::shared_ptr<Exchange>*>(context);
  // The callback is installed before the context is attached, so calls without one are possible.
  if (!share) return;
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
    // This may free the exchange if the caller has already let go of it, so nothing after it may
    // touch the exchange.
    delete share;
    return;
  }
  // A plain pointer is enough, since the share lives until HANDLE_CLOSING.
  Exchange* x = share->get();
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST: {
      std::lock_guard lock(x->mu);
      // Becomes request_sent in the SendError when no head arrives.
      x->sending = true;
      break;
    }
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      if (!WinHttpReceiveResponse(handle, nullptr)) x->finish(GetLastError());
      break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      read_head(*x);
      if (!WinHttpQueryDataAvailable(handle, nullptr)) x->finish(GetLastError());
      break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: {
      const DWORD available = *static_cast<DWORD*>(info);
      // Zero bytes available marks the end of the body, the normal way to success.
      if (available == 0) {
        x->finish();
        break;
      }
      x->buffer.resize(available);
      if (!WinHttpReadData(handle, x->buffer.data(), available, nullptr)) {
        x->finish(GetLastError());
      }
      break;
    }
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: {
      // Here length is the number of bytes read and info points to them.
      if (length == 0) {
        x->finish();
        break;
      }
      {
        // The lock is confined to this block because finish, called below, takes it again.
        std::lock_guard lock(x->mu);
        // A body of exactly max_body bytes is kept. A chunk that would pass the limit is dropped
        // whole and the request ends.
        if (x->max_body && x->body.size() + length > x->max_body) {
          x->too_large = true;
        } else {
          x->body.append(static_cast<const char*>(info), length);
        }
      }
      if (x->too_large) {
        // The code only marks the failure; exchange looks at too_large first and words the message
        // from that.
        x->finish(ERROR_WINHTTP_OPERATION_CANCELLED);
      } else if (!WinHttpQueryDataAvailable(handle, nullptr)) {
        x->finish(GetLastError());
      }
      break;
    }
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      x->finish(static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError);
      break;
    default:
      break;
  }
}

}  // namespace

// The WinHTTP session: it keeps the live connections, so every request of the client reuses them.
struct HttpClient::Pool {
  WinHttpHandle session;
};

HttpClient::HttpClient(ClientOptions options, std::unique_ptr<Pool> pool)
    : options_(options), pool_(std::move(pool)) {}

HttpClient::~HttpClient() = default;

Result<std::shared_ptr<HttpClient>> HttpClient::create(ClientOptions options) {
  auto pool = std::make_unique<Pool>();
  // No proxy, as on Linux: the clients talk to the machine itself or to the program's services.
  const std::wstring agent = L"Brindleway/" + text::widen(BW_VERSION);
  pool->session =
      WinHttpHandle(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!pool->session.get())
    return Err{"WinHTTP could not be initialised: " + winhttp_message(GetLastError())};
  // The total time-out is kept by the client itself; WinHTTP's own per-step limits only end a
  // step that would outlast it anyway.
  const int limit = static_cast<int>(options.total_timeout.count()) + 1000;
  // The four limits are for resolving, connecting, sending and receiving, in milliseconds. With
  // the default total of 5000 each is 6000, so the client's own deadline comes first.
  WinHttpSetTimeouts(pool->session.get(), limit, limit, limit, limit);
  // A 302 is handed to the caller as it is, the same as on Linux.
  DWORD no_redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(pool->session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &no_redirects,
                   sizeof no_redirects);
  return std::shared_ptr<HttpClient>(new HttpClient(options, std::move(pool)));
}

std::variant<Response, SendError> HttpClient::exchange(const Request& request) const {
  // Taken before anything else, so that the set-up counts towards the total time-out as well.
  const auto started = std::chrono::steady_clock::now();
  // Wording for failures without a reply head, hence the status 0; sent stays false for those
  // found before the request is started.
  auto failed = [&](const std::string& detail, bool sent = false) {
    return SendError{0, "error sending request for " + request.url + ": " + detail, sent};
  };

  std::wstring url = text::widen(request.url);
  // Lengths of -1 ask WinHttpCrackUrl for pointers into url instead of copies. The parts are
  // therefore not NUL-terminated and hold only while url lives, which is why they are copied out
  // by length. For "/a?b=1" the path is "/a" and the extra part "?b=1", joined again in target.
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
    return failed("the address is not an http or https URL");
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
  target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  // An address without a path still needs one in the request line.
  if (target.empty()) target = L"/";

  WinHttpHandle connection(WinHttpConnect(pool_->session.get(), host.c_str(), parts.nPort, 0));
  if (!connection.get()) return failed(winhttp_message(GetLastError()));
  const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  // Kept as a plain handle and closed by hand below. Once it is open, the function has no early
  // return, so the close is reached; that close is also what makes the callbacks give up their
  // share.
  HINTERNET handle = WinHttpOpenRequest(
      connection.get(), text::widen(request.method).c_str(), target.c_str(), nullptr,
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0);
  if (!handle) return failed(winhttp_message(GetLastError()));

  auto x = std::make_shared<Exchange>();
  x->request = handle;
  x->max_body = options_.max_body_bytes;
  WinHttpSetStatusCallback(handle, on_status,
                           WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                               WINHTTP_CALLBACK_FLAG_SEND_REQUEST,
                           0);
  // Stops the session from storing cookies and adding them to later requests.
  DWORD no_cookies = WINHTTP_DISABLE_COOKIES;
  WinHttpSetOption(handle, WINHTTP_OPTION_DISABLE_FEATURE, &no_cookies, sizeof no_cookies);
  if (options_.accept_invalid_certs) {
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                  SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
    WinHttpSetOption(handle, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
  }

  std::wstring headers;
  bool has_content_type = false;
  for (const auto& [name, value] : request.headers) {
    headers += text::widen(name) + L": " + text::widen(value) + L"\r\n";
    has_content_type = has_content_type || equals_ignoring_case(name, "content-type");
  }
  // The same JSON default as on Linux, applied only when there is a body and the caller named no
  // type.
  if (request.body && !has_content_type) headers += L"Content-Type: application/json\r\n";
  if (request.basic_auth) {
    headers += L"Authorization: Basic " +
               text::widen(base64(request.basic_auth->first + ":" + request.basic_auth->second)) +
               L"\r\n";
  }
  // The body goes out while the request is in flight, perhaps after the caller gave up on it:
  // the exchange keeps its own copy.
  x->request_body = request.body.value_or("");
  const DWORD body_size = static_cast<DWORD>(x->request_body.size());
  void* body = request.body ? x->request_body.data() : WINHTTP_NO_REQUEST_DATA;
  // The callbacks' own share, put on the heap because WinHTTP can carry only a pointer-sized
  // value. It is attached before sending, so that HANDLE_CLOSING brings it back to be deleted even
  // when the send fails at once.
  auto* share = new std::shared_ptr<Exchange>(x);
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(share);
  WinHttpSetOption(handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
  // The length -1 tells WinHTTP that the headers end at their NUL. The body size is given twice,
  // as the part sent now and as the total, since the whole body goes out with this call.
  if (!WinHttpSendRequest(handle, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                          headers.empty() ? 0 : static_cast<DWORD>(-1L), body, body_size, body_size,
                          context)) {
    // No completion follows a send that failed at once, so the event is set here and the wait
    // below returns immediately.
    x->finish(GetLastError());
  }

  const auto spent = std::chrono::steady_clock::now() - started;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(options_.total_timeout - spent);
  // With 5000 ms allowed and 40 spent, the wait is at most 4960. A negative rest is raised to 0,
  // since as a DWORD it would turn into a very long wait.
  const bool in_time =
      WaitForSingleObject(x->done, static_cast<DWORD>(std::max<long long>(0, left.count()))) ==
      WAIT_OBJECT_0;
  // Closing ends whatever is still in flight; the callbacks' share keeps the exchange until
  // WinHTTP is done with it.
  WinHttpCloseHandle(handle);

  std::variant<Response, SendError> outcome = SendError{};
  {
    // After a time-out a callback may still be running, so the results are read under the lock.
    std::lock_guard lock(x->mu);
    std::string detail;
    // Lateness is tested first: a request that ends just after the wait gave up is still reported
    // as timed out.
    if (!in_time) {
      detail = "operation timed out after " + std::to_string(options_.total_timeout.count()) +
               " milliseconds";
    } else if (x->too_large) {
      detail = "the reply is longer than " + std::to_string(x->max_body) + " bytes";
    } else if (x->error) {
      detail = winhttp_message(x->error);
    }
    // An empty detail means success, as each kind of failure above leaves some text.
    if (!detail.empty()) {
      // A time-out after a 503 head keeps the status 503; without a head the status is 0 and
      // sending tells whether the request may have reached the server.
      if (x->head) {
        outcome =
            SendError{x->status, "error reading response body from " + request.url + ": " + detail};
      } else {
        outcome = failed(detail, x->sending);
      }
    } else {
      Response response;
      response.status = x->status;
      response.reason = x->reason.empty() ? std::string(standard_reason(x->status)) : x->reason;
      response.content_type = x->content_type;
      // The body can be moved out because finish has run and no further read was started.
      response.body = decode_body(std::move(x->body), response.content_type);
      outcome = std::move(response);
    }
  }
  return outcome;
}

}  // namespace bw::net
