#pragma once
// The one owner of scratch memory: what operations keep after a call for the next call to use
// again (a thread's label memory, remembered results, noise tables, framed rows, blob tables, and
// the kept image buffers). Every such store is registered here. The owner counts what they keep
// in total, holds one bound for that total, and releases all of it at once: when a test asks,
// and at the end of any request that left the total above the bound. Memory in use is never
// released: a store keeps only what its takers have handed back.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace QZ_Korvcore_V3 {

// What all stores may keep together before the end of a request releases them; a single object
// larger than this is not kept at all.
std::size_t ScratchBound();
void SetScratchBound(std::size_t bytes);

// The bytes every store keeps now.
std::size_t ScratchBytes();

// Frees everything every store keeps (objects in use stay with their takers). Safe from any
// thread at any time.
void ReleaseScratch();
// The same, only when the total is above the bound: the end of a request.
void ReleaseScratchAboveBound();

// A store of its own kind (the kept image buffers) registers how to release what it keeps, and
// counts what it keeps in and out as it keeps and hands out.
void RegisterScratchStore(void (*release)());
void CountScratchKept(std::size_t bytes);
void CountScratchTaken(std::size_t bytes);

// Tests: every image buffer handed out unzeroed (new, kept or reused) is first filled with this
// byte, so a test can tell whether the taker writes every byte. -1 (the default) fills nothing.
void SetUnwrittenFill(int byte);
int UnwrittenFill();

namespace scratch_detail {

// A thread's kept object of one kind: a registered slot, locked only to hand the object in or out
// (by its thread) and to release it (by any thread).
class Slot {
public:
    explicit Slot(void (*destroy)(void*));
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    void* Take();
    // Keeps `object` (of `bytes` bytes), or destroys it when it is larger than the bound.
    void Keep(void* object, std::size_t bytes);
    void Release();

private:
    struct State;
    State* state_;
};

template <class T>
void Destroy(void* object) {
    delete static_cast<T*>(object);
}

// The bytes a kept object holds: its Bytes() where it has one, a vector's capacity, else its size.
template <class T>
std::size_t BytesOf(const T& object) {
    if constexpr (requires { object.Bytes(); }) {
        return object.Bytes();
    } else if constexpr (requires { object.capacity(); typename T::value_type; }) {
        return sizeof(T) + object.capacity() * sizeof(typename T::value_type);
    } else {
        return sizeof(T);
    }
}

template <class T, class Kind>
Slot& ThreadSlot() {
    thread_local Slot slot(&Destroy<T>);
    return slot;
}

}  // namespace scratch_detail

// The calling thread's kept object of type T (one per Kind and thread), taken for the lease's
// life: a fresh T when none is kept or the owner released it, else the one the thread's last
// lease handed back, its contents as that lease left them. Handed back, and counted, at the end.
template <class T, class Kind = T>
class ScratchLease {
public:
    ScratchLease() {
        void* kept = scratch_detail::ThreadSlot<T, Kind>().Take();
        object_.reset(kept != nullptr ? static_cast<T*>(kept) : new T());
    }
    ~ScratchLease() {
        const std::size_t bytes = scratch_detail::BytesOf(*object_);
        scratch_detail::ThreadSlot<T, Kind>().Keep(object_.release(), bytes);
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    T& operator*() const { return *object_; }
    T* operator->() const { return object_.get(); }

private:
    std::unique_ptr<T> object_;
};

}  // namespace QZ_Korvcore_V3
