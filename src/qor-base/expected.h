// The one way an operation of the server fails, and the rule for all code
// of the product:
//
// - A failure that has a reason returns Expected<T, E>: the value, or the
//   error E that says why there is none. E is a type of the failing unit
//   (ErrorMessage for the loaders, or_error.h); an empty struct when its
//   name is the whole reason.
// - std::optional is for "there is none" that is no failure: an unset
//   variable, a line that gets no reply, no next match.
// - Nothing throws. A state that only a programming error can reach (a
//   built-in pattern that does not compile) aborts, naming what broke;
//   the standard library's std::bad_alloc ends the process quietly.
// - No status with an out-parameter, and no error that is made and dropped
//   unread except where the unit's header says why.
//
// Expected is the part of C++23's std::expected that the server uses: test
// it with `if (result)`, read the value with `*result` or `result->`, the
// error with `result.error()`. and_then and transform chain steps so that an
// error passes through them untouched. A value and an error both convert
// implicitly, so a function fails with `return SomeError{...};`.
// Expected<void, E> is success or an error.
#ifndef QOR_BASE_EXPECTED_H_
#define QOR_BASE_EXPECTED_H_

#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace qor {

template <typename T, typename E>
class [[nodiscard]] Expected {
 public:
  template <typename U = T>
    requires(std::constructible_from<T, U> &&
             !std::same_as<std::remove_cvref_t<U>, E> &&
             !std::same_as<std::remove_cvref_t<U>, Expected>)
  Expected(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  Expected(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& operator*() & { return std::get<0>(state_); }
  const T& operator*() const& { return std::get<0>(state_); }
  T&& operator*() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }

  E& error() & { return std::get<1>(state_); }
  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

  // The Expected that `next` returns for the value; the error unchanged.
  template <typename F>
  auto and_then(F&& next) && {
    using Next = std::invoke_result_t<F, T&&>;
    if (!has_value()) return Next(std::move(*this).error());
    return std::invoke(std::forward<F>(next), std::move(*this).operator*());
  }

  // The value mapped through `map`; the error unchanged.
  template <typename F>
  auto transform(F&& map) && -> Expected<std::invoke_result_t<F, T&&>, E> {
    if (!has_value()) return std::move(*this).error();
    return std::invoke(std::forward<F>(map), std::move(*this).operator*());
  }

 private:
  std::variant<T, E> state_;
};

template <typename E>
class [[nodiscard]] Expected<void, E> {
 public:
  Expected() = default;
  Expected(E error) : error_(std::move(error)) {}

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }

  E& error() & { return error_.value(); }
  const E& error() const& { return error_.value(); }
  E&& error() && { return std::move(error_).value(); }

 private:
  std::optional<E> error_;
};

}  // namespace qor

#endif  // QOR_BASE_EXPECTED_H_
