// Result: a value or an error, the way failures travel between modules. An error is a text, for
// what is shown or logged, and a code, for the callers that must tell one failure from another.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace bw {

// The kinds of failure a caller acts on. Whatever is only reported stays `Failed`.
enum class ErrCode {
  Failed,       // any failure no caller tells apart from the others
  TooLong,      // a reply or file is longer than the bound it is read within
  Refused,      // the peer answered, with a status that is not a success
  WriteFailed,  // a local file could not be written
};

// The error side of a Result. Build one with Err{"text"} (or Err{code, "text"}) and return it
// where a Result is due.
struct Err {
  explicit Err(std::string text) : text(std::move(text)) {}
  Err(ErrCode code, std::string text) : code(code), text(std::move(text)) {}

  ErrCode code = ErrCode::Failed;
  std::string text;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Err err) : v_(std::in_place_index<1>, std::move(err)) {}    // NOLINT: implicit by design

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The error whole, to pass on with its code: `return result.err();`.
  const Err& err() const { return std::get<1>(v_); }
  const std::string& error() const { return err().text; }
  ErrCode code() const { return err().code; }

 private:
  std::variant<T, Err> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Err err) : error_(std::move(err)), failed_(true) {}  // NOLINT: implicit by design

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Err& err() const { return error_; }
  const std::string& error() const { return error_.text; }
  ErrCode code() const { return error_.code; }

 private:
  Err error_{""};
  bool failed_ = false;
};

}  // namespace bw
