#pragma once
// Fuzz-style checks of the file readers: bounded random mutations of valid files (cuts, changed
// digits, huge and negative counts, swapped words, changed bytes), and the peak of the memory
// the process holds while a read runs. The peak comes from the allocation hooks of the sanitizer
// run-time, so it is measured in the sanitizer build only.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*)) __attribute__((weak));
std::size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));
}

namespace file_fuzz {

class AllocationPeak {
public:
    // True when the sanitizer run-time reports every allocation.
    static bool Available() {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                      __sanitizer_get_allocated_size != nullptr &&
                                      __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        return installed;
    }
    // From now on the peak counts from what is held now.
    static void Start() {
        start = current.load();
        peak = start.load();
    }
    static std::int64_t PeakAboveStart() { return peak.load() - start.load(); }

private:
    static void OnMalloc(const volatile void*, std::size_t size) {
        const std::int64_t now = current.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
        std::int64_t seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
    static void OnFree(const volatile void* p) {
        if (p != nullptr) current.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(p)));
    }
    inline static std::atomic<std::int64_t> current{0};
    inline static std::atomic<std::int64_t> peak{0};
    inline static std::atomic<std::int64_t> start{0};
};

// Spans of digits (a sign included) in the text: the numbers a mutation may replace.
inline std::vector<std::pair<std::size_t, std::size_t>> NumberSpans(const std::string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        spans.emplace_back(i, j - i);
        i = j;
    }
    return spans;
}

inline std::vector<std::pair<std::size_t, std::size_t>> WordSpans(const std::string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t i = 0; i < text.size();) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        spans.emplace_back(i, j - i);
        i = j;
    }
    return spans;
}

// One to three mutations of the file.
inline std::string Mutate(std::string text, std::mt19937& gen) {
    static const char* const kHuge[] = {"2147483647", "99999999", "4294967296", "999999999999999999999", "65536"};
    static const char* const kNegative[] = {"-1", "-2147483648", "-7", "-0"};
    const int mutations = 1 + static_cast<int>(gen() % 3);
    for (int m = 0; m < mutations && !text.empty(); ++m) {
        const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(gen() % n); };
        const auto numbers = NumberSpans(text);
        switch (gen() % 6) {
            case 0: text.resize(pick(text.size())); break;
            case 1:
                if (!numbers.empty()) {
                    const auto [at, length] = numbers[pick(numbers.size())];
                    text[at + pick(length)] = static_cast<char>('0' + pick(10));
                }
                break;
            case 2:
                if (!numbers.empty()) {
                    const auto [at, length] = numbers[pick(numbers.size())];
                    text.replace(at, length, kHuge[pick(std::size(kHuge))]);
                }
                break;
            case 3:
                if (!numbers.empty()) {
                    const auto [at, length] = numbers[pick(numbers.size())];
                    text.replace(at, length, kNegative[pick(std::size(kNegative))]);
                }
                break;
            case 4: {
                const auto words = WordSpans(text);
                if (words.size() < 2) break;
                auto a = words[pick(words.size())], b = words[pick(words.size())];
                if (a.first > b.first) std::swap(a, b);
                if (a.first + a.second > b.first) break;
                const std::string first = text.substr(a.first, a.second), second = text.substr(b.first, b.second);
                text.replace(b.first, b.second, first);
                text.replace(a.first, a.second, second);
                break;
            }
            default: text[pick(text.size())] = static_cast<char>(gen()); break;
        }
    }
    return text;
}

// What a read (or any action on what it left) may end in: success or a bracketed error.
template <class F>
void ExpectSuccessOrBracketedError(F&& action, const std::string& where) {
    try {
        action();
    } catch (const std::exception& e) {
        const std::string text = e.what();
        EXPECT_TRUE(text.size() > 2 && text[0] == '[' && text.find("] ") != std::string::npos) << where << ": " << text;
    }
}

// The bound of what a read of `fileSize` bytes may hold at its peak.
inline std::int64_t AllocationBound(std::size_t fileSize) {
    return 16 * static_cast<std::int64_t>(fileSize) + (std::int64_t{1} << 18);
}

}  // namespace file_fuzz
