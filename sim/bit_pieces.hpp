#pragma once

// Two C++20 pieces under names of this program: the C++ library of the browser build's toolchain
// lacks both. Where the library has them these are the library's own; elsewhere they are built on
// the compiler's built-ins, doing what the standard ones do for the uses here. Every platform's
// code calls these names, so the browser build compiles the same source as the desktop.

#include <atomic>
#include <bit>
#include <type_traits>

// The bits of `from` read as a `To` of the same size.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

#if defined(__cpp_lib_atomic_ref)
template <class T>
using AtomicRef = std::atomic_ref<T>;
#else
// Atomic loads and stores on an object that is not itself atomic, on the compiler's atomic
// built-ins, as the library's atomic_ref is built.
template <class T>
requires std::is_trivially_copyable_v<T>
class AtomicRef {
 public:
  explicit AtomicRef(T& object) noexcept : target(&object) {}
  AtomicRef(const AtomicRef&) noexcept = default;
  AtomicRef& operator=(const AtomicRef&) = delete;

  T load(std::memory_order order = std::memory_order_seq_cst) const noexcept {
    return __atomic_load_n(target, builtinOrder(order));
  }
  void store(T value, std::memory_order order = std::memory_order_seq_cst) const noexcept {
    __atomic_store_n(target, value, builtinOrder(order));
  }

 private:
  static constexpr int builtinOrder(std::memory_order order) noexcept {
    switch (order) {
      case std::memory_order_relaxed: return __ATOMIC_RELAXED;
      case std::memory_order_consume: return __ATOMIC_CONSUME;
      case std::memory_order_acquire: return __ATOMIC_ACQUIRE;
      case std::memory_order_release: return __ATOMIC_RELEASE;
      case std::memory_order_acq_rel: return __ATOMIC_ACQ_REL;
      default: return __ATOMIC_SEQ_CST;
    }
  }
  T* target;
};
#endif
