#pragma once

// Force-included into every source of the browser build (see web/web_build.cmake), and nowhere
// else: the C++ library of that toolchain lacks a few C++20 pieces that the native code uses as
// the standard spells them. bit_cast and atomic_ref are declared only when the library does not
// have them; floating-point from_chars always, since no version of that library's header says
// whether it has it (a toolchain whose library brings one needs this stand-in taken out). Each does
// what the standard one does for the uses in this program.

#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

#if !defined(__cpp_lib_atomic_ref)
// The operations the program uses, on the compiler's atomic built-ins, as the library's
// atomic_ref is built.
template <class T>
requires is_trivially_copyable_v<T>
class atomic_ref {
 public:
  explicit atomic_ref(T& object) noexcept : target(&object) {}
  atomic_ref(const atomic_ref&) noexcept = default;
  atomic_ref& operator=(const atomic_ref&) = delete;

  T load(memory_order order = memory_order_seq_cst) const noexcept {
    return __atomic_load_n(target, builtinOrder(order));
  }
  void store(T value, memory_order order = memory_order_seq_cst) const noexcept {
    __atomic_store_n(target, value, builtinOrder(order));
  }

 private:
  static constexpr int builtinOrder(memory_order order) noexcept {
    switch (order) {
      case memory_order_relaxed: return __ATOMIC_RELAXED;
      case memory_order_consume: return __ATOMIC_CONSUME;
      case memory_order_acquire: return __ATOMIC_ACQUIRE;
      case memory_order_release: return __ATOMIC_RELEASE;
      case memory_order_acq_rel: return __ATOMIC_ACQ_REL;
      default: return __ATOMIC_SEQ_CST;
    }
  }
  T* target;
};
#endif

// Floating-point from_chars is missing from that library. The stand-in reads the same texts as
// the standard one (general format: no leading space or '+', no "0x" prefix, "inf" and "nan"
// accepted) and rounds as strtof does, correctly to nearest, so it gives the same bits.
inline from_chars_result from_chars(const char* first, const char* last, float& value) noexcept {
  const from_chars_result invalid{first, errc::invalid_argument};
  if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r')) return invalid;
  const char* digits = *first == '-' ? first + 1 : first;
  // strtof would read a hexadecimal number; the general format reads only its leading "0".
  if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    value = *first == '-' ? -0.0f : 0.0f;
    return {digits + 1, errc{}};
  }
  // strtof needs a terminated string, and must not read past `last`.
  const string text(first, last);
  char* end = nullptr;
  const int savedErrno = errno;
  errno = 0;
  const float read = strtof(text.c_str(), &end);
  // strtof also reports an inexact subnormal as out of range; the standard one gives its value.
  const bool outOfRange = errno == ERANGE && (read == 0.0f || read - read != 0.0f);
  errno = savedErrno;
  if (end == text.c_str()) return invalid;
  const char* stop = first + (end - text.c_str());
  if (outOfRange) return {stop, errc::result_out_of_range};
  value = read;
  return {stop, errc{}};
}

}  // namespace std
