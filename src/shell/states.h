// Shared states, registered once by type and looked up by type.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "base/result.h"
#include "shell/system.h"

namespace bw::shell {

class StateRegistry {
 public:
  // Registers a state; false when the type already has one (the new value is dropped).
  template <typename T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mu_);
    auto name = type_name<T>();
    if (!states_.emplace(std::type_index(typeid(T)), Entry{std::move(value), name}).second) {
      return false;
    }
    order_.push_back(std::move(name));
    return true;
  }
  // The registered state, or nullptr.
  template <typename T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mu_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second.value);
  }
  // The registered state; a missing type is a programming error that ends the process.
  template <typename T>
  std::shared_ptr<T> get() const {
    if (auto value = try_get<T>()) return value;
    fatal_missing(type_name<T>());
  }
  template <typename T>
  static std::string type_name() {
    return demangle(typeid(T).name());
  }
  // Registered type names, in registration order.
  std::vector<std::string> registration_order() const;

 private:
  struct Entry {
    std::shared_ptr<void> value;
    std::string name;
  };
  [[noreturn]] static void fatal_missing(const std::string& name);
  static std::string demangle(const char* mangled);

  mutable std::mutex mu_;
  std::map<std::type_index, Entry> states_;
  std::vector<std::string> order_;
};

// A shared state as a command's argument: the text names the field and the command when the
// type was never registered.
template <typename T>
Result<std::shared_ptr<T>> state_arg(const StateRegistry& states, std::string_view key,
                                     std::string_view command) {
  if (auto state = states.try_get<T>()) return state;
  return Err{"state not managed for field `" + std::string(key) + "` on command `" +
             std::string(command) +
             "`. You must register the state with the application before using it (" +
             StateRegistry::type_name<T>() + ")"};
}

}  // namespace bw::shell
