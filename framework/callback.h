#pragma once
// An (object, function) pair that a machine installs into a processor or a
// chip, so the device calls back into it without a virtual call per access.
// An unassigned callback calls a function that does nothing and yields 0,
// so the device never tests for null on its hot path.
//
//   Cpu->OnReadMemory.Bind<&TMyMachine::ReadMemory>(this);
#include <type_traits>

template <class Signature>
class TCallback;

template <class R, class... Args>
class TCallback<R(Args...)> {
 public:
  using TFunction = R (*)(void* object, Args... args);

  TCallback() = default;
  // A null function makes the callback unassigned.
  TCallback(void* object, TFunction function) : Object(object), Function(function ? function : &Nothing) {}

  // A callback calling a member function of an object.
  template <auto Method, class T>
  static TCallback Of(T* object) {
    return {object, [](void* self, Args... args) -> R { return (static_cast<T*>(self)->*Method)(args...); }};
  }
  // Installs a member function of an object.
  template <auto Method, class T>
  void Bind(T* object) {
    *this = Of<Method>(object);
  }
  void Unbind() { *this = TCallback(); }
  bool Assigned() const { return Function != &Nothing; }

  R operator()(Args... args) const { return Function(Object, args...); }

 private:
  static R Nothing(void*, Args...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }

  void* Object = nullptr;
  TFunction Function = &Nothing;
};
