// Bounded mutations of valid .npy files against the header parser and the typed readers: each
// read succeeds or fails with one of the layer's errors, never crashes, and never allocates more
// than twice the file. The program counts every allocation through operator new, so this is a
// program of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "python/npy/npy_format.h"
#include "python/npy/npy_image_files.h"
#include "tests/support/temp_folder.h"

namespace {

// Bytes held through operator new now, and the most held since the last reset.
std::size_t heldBytes = 0;
std::size_t peakBytes = 0;

struct alignas(std::max_align_t) BlockHead {
    std::size_t size;
};

}  // namespace

void* operator new(std::size_t size) {
    auto* head = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + size));
    if (head == nullptr) throw std::bad_alloc();
    head->size = size;
    heldBytes += size;
    if (heldBytes > peakBytes) peakBytes = heldBytes;
    return head + 1;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    BlockHead* head = static_cast<BlockHead*>(p) - 1;
    heldBytes -= head->size;
    std::free(head);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace QZ_Korvcore_V3;
using Shape = std::vector<std::uint32_t>;

// What a read may take beyond the data the file asks for: the file stream's buffer and a few
// short texts (keys, values, the typestring).
constexpr std::size_t kSlack = 16 << 10;

std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Valid files: the six element types, several shapes, both versions (a long shape for 2.0
// comes from a header written here by hand), NumPy's own alignment of 64.
std::vector<std::string> Seeds(const korv_test::TempFolder& folder) {
    std::vector<std::string> seeds;
    const std::vector<unsigned char> bytes(4096, 7);
    auto save = [&](auto element, const Shape& shape) {
        using T = decltype(element);
        SaveNpyArray(folder.File("seed.npy"), false, shape, reinterpret_cast<const T*>(bytes.data()));
        seeds.push_back(FileBytes(folder.File("seed.npy")));
    };
    save(static_cast<unsigned char>(0), {16, 16});
    save(static_cast<char>(0), {3, 4, 5});
    save(short{0}, {100});
    save(int{0}, {2, 3, 4, 1});
    save(float{0}, {8, 8, 2});
    save(double{0}, {16, 4});
    std::string v2 = "{'descr': '<i4', 'fortran_order': False, 'shape': (4, 4), }";
    v2 += std::string(63 - (v2.size() + 12) % 64, ' ') + "\n";
    std::string head("\x93NUMPY\x02\x00", 8);
    for (int i = 0; i < 4; ++i) head += static_cast<char>(v2.size() >> (8 * i) & 0xFF);
    seeds.push_back(head + v2 + std::string(64, '\x01'));
    return seeds;
}

std::string Mutate(std::string file, std::mt19937& random) {
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
    const std::size_t header = std::min<std::size_t>(file.size(), 128);
    static const char* const kNumbers[] = {"0", "1", "4294967295", "4294967296", "65536", "99999999999", "-1", ""};
    static const char kBytes[] = "\x93NUMPY{}()',: \t\n0123456789<>|ifucTrueFalse";
    switch (random() % 7) {
        case 0: file[pick(header)] ^= static_cast<char>(1 << pick(8)); break;
        case 1: file[pick(file.size())] = static_cast<char>(random()); break;
        case 2: file.resize(pick(file.size() + 1)); break;
        case 3: {  // an extent or other number of the header replaced
            std::size_t at = file.find_first_of("0123456789", 10 + pick(header > 10 ? header - 10 : 1));
            if (at == std::string::npos || at >= header) break;
            std::size_t end = file.find_first_not_of("0123456789", at);
            file.replace(at, end - at, kNumbers[pick(std::size(kNumbers))]);
            break;
        }
        case 4: {  // the length field
            const int major = file.size() > 6 ? file[6] : 1;
            const std::size_t width = major == 2 ? 4 : 2;
            for (std::size_t i = 8; i < 8 + width && i < file.size(); ++i) file[i] = static_cast<char>(random());
            break;
        }
        case 5: file.insert(file.begin() + static_cast<std::ptrdiff_t>(pick(header)), kBytes[pick(sizeof kBytes - 1)]); break;
        case 6:
            if (!file.empty()) file.erase(pick(header), 1);
            break;
    }
    return file;
}

// Reads that succeeded and that failed, so the mutations are shown to reach both.
int succeeded = 0, failed = 0;

// Runs a read and checks its outcome and what it held at most beyond what was held before.
template <class Read>
void Check(const std::string& what, std::size_t fileSize, Read&& read) {
    const std::size_t before = heldBytes;
    peakBytes = heldBytes;
    ++failed;
    try {
        read();
        --failed, ++succeeded;
    } catch (const NpyFormatError&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    } catch (const Error&) {  // the image layer's shape errors
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": unexpected error " << e.what();
    }
    EXPECT_LE(peakBytes - before, 2 * fileSize + kSlack) << what;
}

template <class T>
void LoadChecked(const std::string& file, std::size_t fileSize, const std::string& what) {
    Check(what, fileSize, [&] {
        const NpyArray<T> array = LoadNpyArray<T>(file);
        std::uint64_t count = 1;
        for (const std::uint32_t extent : array.shape) count *= extent;
        EXPECT_EQ(array.elements.size(), count) << what;
        EXPECT_LE(array.elements.size() * sizeof(T), 2 * fileSize) << what;
    });
}

TEST(NpyFuzz, MutatedFilesSucceedOrFailCleanly) {
    korv_test::TempFolder folder;
    const std::vector<std::string> seeds = Seeds(folder);
    std::mt19937 random(20240611);
    const std::string file = folder.File("m.npy");
    constexpr int kRounds = 1500;
    for (int round = 0; round < kRounds; ++round) {
        std::string bytes = seeds[round % seeds.size()];
        for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) bytes = Mutate(std::move(bytes), random);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        const std::string what = "round " + std::to_string(round);
        const std::size_t size = bytes.size();

        Check(what + " header", size, [&] {
            std::istringstream in(bytes);
            ParseNpyHeader(ReadNpyHeader(in));
        });
        LoadChecked<unsigned char>(file, size, what);
        LoadChecked<char>(file, size, what);
        LoadChecked<short>(file, size, what);
        LoadChecked<int>(file, size, what);
        LoadChecked<float>(file, size, what);
        LoadChecked<double>(file, size, what);
        Check(what + " image", size, [&] {
            ByteImage image;
            ReadNumPy(file, image);
            EXPECT_LE(static_cast<std::size_t>(image.GetBufSize()), 2 * size) << what;
        });
    }
    EXPECT_GT(succeeded, kRounds / 4);  // a file suits one typed reader at most
    EXPECT_GT(failed, kRounds);
    std::cout << succeeded << " reads succeeded, " << failed << " failed\n";
}

}  // namespace
