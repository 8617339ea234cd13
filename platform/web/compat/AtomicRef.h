// std::atomic_ref for a libc++ without it (emscripten 3.1.6): the operations the program uses,
// over the compiler's atomic built-ins on the referenced object.
#pragma once

#ifdef __cplusplus
#include <atomic>
#endif

#if defined(__cplusplus) && !defined(__cpp_lib_atomic_ref)
namespace std {

// Holds just a pointer to the caller's object, so that object must outlive the atomic_ref, and
// copies act on the same storage. The named operations pass this pointer and the caller's memory
// order to a built-in. The conversion and assignment operators go through load and store, and so
// are sequentially consistent.
template <class T>
class atomic_ref {
public:
    explicit atomic_ref(T& object) noexcept : p_(&object) {}
    atomic_ref(const atomic_ref&) noexcept = default;
    atomic_ref& operator=(const atomic_ref&) = delete;

    T load(memory_order order = memory_order_seq_cst) const noexcept { return __atomic_load_n(p_, int(order)); }
    void store(T value, memory_order order = memory_order_seq_cst) const noexcept {
        __atomic_store_n(p_, value, int(order));
    }
    T exchange(T value, memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_exchange_n(p_, value, int(order));
    }
    // On failure the built-in writes the value it found into expected, so a retry need not load
    // again.
    bool compare_exchange_strong(T& expected, T desired, memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_compare_exchange_n(p_, &expected, desired, false, int(order), int(failureOrder(order)));
    }
    bool compare_exchange_weak(T& expected, T desired, memory_order order = memory_order_seq_cst) const noexcept {
        // The true flag allows failure even when the values match, so callers need a loop.
        return __atomic_compare_exchange_n(p_, &expected, desired, true, int(order), int(failureOrder(order)));
    }
    T fetch_add(T value, memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_fetch_add(p_, value, int(order));
    }
    T fetch_sub(T value, memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_fetch_sub(p_, value, int(order));
    }
    operator T() const noexcept { return load(); }
    T operator=(T value) const noexcept {
        store(value);
        return value;
    }

private:
    // A failed exchange only reads, so its order can have no release half: acq_rel becomes
    // acquire, release becomes relaxed, and the rest pass unchanged.
    static memory_order failureOrder(memory_order order) {
        if (order == memory_order_acq_rel) return memory_order_acquire;
        if (order == memory_order_release) return memory_order_relaxed;
        return order;
    }
    T* p_;
};

}  // namespace std
#endif
