#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "mirelo/errors/error.h"

namespace mireloui::shell {

// The answer to one call: the method's first result as JSON (null when its only result is the
// error), or the text of its error exactly as the page receives it.
struct CallOutcome {
  nlohmann::ordered_json result;
  std::optional<std::string> error;

  static CallOutcome Success(nlohmann::ordered_json result) { return {std::move(result), std::nullopt}; }
  static CallOutcome Failure(std::string text) { return {nullptr, std::move(text)}; }
};

// Runs one bound method with the call's arguments, a JSON array.
using Handler = std::function<CallOutcome(const nlohmann::json& args)>;

namespace binding {

// An argument that does not decode into its parameter.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The JSON reader's text without its "[json.exception.…] " tag.
std::string DecodingFailureText(const std::exception& failure);

// A JSON null decodes into the empty value, like a missing record member.
template <typename T>
T DecodeArgument(const std::string& name, const nlohmann::json& args, std::size_t index) {
  const nlohmann::json& value = args[index];
  if (value.is_null()) return T{};
  try {
    return value.template get<T>();
  } catch (const std::exception& failure) {
    throw DecodeError(
        fmt::format("{}: argument {} does not decode: {}", name, index + 1, DecodingFailureText(failure)));
  }
}

std::string WrongArgumentCount(const std::string& name, std::size_t expected, std::size_t given);

inline CallOutcome OutcomeOf(const mirelo::Error& error) {
  return error ? CallOutcome::Failure(error.Text()) : CallOutcome::Success(nullptr);
}

// A method that cannot fail returns its value alone.
template <typename T>
CallOutcome OutcomeOf(const T& value) {
  return CallOutcome::Success(value);
}

template <typename T>
CallOutcome OutcomeOf(const mirelo::Result<T>& result) {
  return result.error ? CallOutcome::Failure(result.error.Text()) : CallOutcome::Success(result.value);
}

template <typename Object, typename Return, typename... Params, std::size_t... Index>
CallOutcome Invoke(const std::string& name, Object& object, Return (Object::*method)(Params...),
                   const nlohmann::json& args, std::index_sequence<Index...>) {
  std::optional<std::tuple<std::decay_t<Params>...>> decoded;
  try {
    // Braced initialisation decodes the arguments in order, so the first bad one is reported.
    decoded.emplace(DecodeArgument<std::decay_t<Params>>(name, args, Index)...);
  } catch (const DecodeError& failure) {
    return CallOutcome::Failure(failure.what());
  }
  return OutcomeOf(std::apply([&](auto&... values) { return (object.*method)(values...); }, *decoded));
}

}  // namespace binding

// The names a transport can call, each bound to a method.
class MethodTable {
 public:
  // Binds the name to a method of the object. The call's arguments decode into the method's
  // parameters in order; the method returns an Error, a Result, or a plain value that is the answer.
  template <typename Object, typename Return, typename... Params>
  void Bind(const std::string& name, Object& object, Return (Object::*method)(Params...)) {
    BindLeavingOut(name, object, method, 0);
  }

  // Binds like Bind a method whose last parameter a call may leave out: it then decodes from null,
  // into its empty value, so that calls made before the parameter existed keep working.
  template <typename Object, typename Return, typename... Params>
  void BindOptionalLast(const std::string& name, Object& object, Return (Object::*method)(Params...)) {
    BindLeavingOut(name, object, method, 1);
  }

  // Binds a method that answers at once: it only looks at its arguments and never waits for the
  // router, a file, a dialog or a lock. A transport may run it on the thread the call arrives on.
  template <typename Object, typename Return, typename... Params>
  void BindInstant(const std::string& name, Object& object, Return (Object::*method)(Params...)) {
    Bind(name, object, method);
    instant_.insert(name);
  }

  void Add(const std::string& name, Handler handler);
  // Adds every entry of the other table.
  void Merge(const MethodTable& other);
  // The handler bound to the name, or null.
  const Handler* Find(std::string_view name) const;
  // Whether the name was bound with BindInstant.
  bool IsInstant(std::string_view name) const { return instant_.contains(name); }

 private:
  // A call passes every parameter, or all but the last `optional` ones.
  template <typename Object, typename Return, typename... Params>
  void BindLeavingOut(const std::string& name, Object& object, Return (Object::*method)(Params...),
                      std::size_t optional) {
    Add(name, [name, &object, method, optional](const nlohmann::json& args) {
      constexpr std::size_t count = sizeof...(Params);
      if (args.size() > count || args.size() + optional < count) {
        return CallOutcome::Failure(binding::WrongArgumentCount(name, count, args.size()));
      }
      // Only a call that left parameters out is copied: a whole route list is not copied on every call.
      if (args.size() == count)
        return binding::Invoke(name, object, method, args, std::index_sequence_for<Params...>{});
      nlohmann::json padded = args;
      while (padded.size() < count) padded.push_back(nullptr);
      return binding::Invoke(name, object, method, padded, std::index_sequence_for<Params...>{});
    });
  }

  std::map<std::string, Handler, std::less<>> handlers_;
  std::set<std::string, std::less<>> instant_;
};

}  // namespace mireloui::shell
