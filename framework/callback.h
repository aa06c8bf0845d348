#pragma once
// An (object, function) pair that a machine installs into a device so the
// device can call back into it without a virtual call per access. A hook
// without a function is unassigned; the device then applies its own default.
//
//   processor->OnReadByte = TMethodHook<uint8_t(uint16_t)>::Bind<&TMyMachine::ReadByte>(this);
template <class Signature>
struct TMethodHook;

template <class R, class... Args>
struct TMethodHook<R(Args...)> {
  using TFunction = R (*)(void* object, Args... args);

  void* Object = nullptr;
  TFunction Function = nullptr;

  explicit operator bool() const { return Function != nullptr; }
  R operator()(Args... args) const { return Function(Object, args...); }

  template <auto Method, class T>
  static TMethodHook Bind(T* object) {
    return {object, [](void* self, Args... args) -> R { return (static_cast<T*>(self)->*Method)(args...); }};
  }
};
