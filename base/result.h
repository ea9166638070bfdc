// Result<T, E>: the value of an operation that can fail, holding either its
// result or an error value. Errors are values in orvane: no exception crosses
// a module boundary. E defaults to a plain message text.
//
//   Result<double> r = parse(...);
//   if (!r) return Err(r.error());
//   use(*r);
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvane::base {

// Wraps an error value so that Result<T, E> can be built from it even when
// T and E are the same type.
template <class E>
struct ErrValue {
  E error;
};

template <class E>
ErrValue<std::decay_t<E>> Err(E&& error) {
  return ErrValue<std::decay_t<E>>{std::forward<E>(error)};
}
inline ErrValue<std::string> Err(const char* error) { return ErrValue<std::string>{error}; }

template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  Result(const T& value) : state_(std::in_place_index<0>, value) {}
  Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class G, class = std::enable_if_t<std::is_constructible_v<E, G>>>
  Result(ErrValue<G> error) : state_(std::in_place_index<1>, E(std::move(error.error))) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

// An operation that gives nothing on success. E need not have a default
// value: nothing is held until it fails.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class G, class = std::enable_if_t<std::is_constructible_v<E, G>>>
  Result(ErrValue<G> error) : error_(std::in_place, std::move(error.error)) {}

  static Result Ok() { return Result(); }
  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const E& error() const& { return *error_; }
  E&& error() && { return std::move(*error_); }

 private:
  std::optional<E> error_;
};

}  // namespace orvane::base
