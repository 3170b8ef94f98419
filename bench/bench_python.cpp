// The NumPy files and arrays of a 4096 x 4096 FloatImage: writenumpy and readnumpy beside
// NumPy's own np.save and np.load of the same array (run through the embedded interpreter) and
// beside a plain write and read of the same bytes; the image to an array and back beside np.copy
// of the array and memcpy of its bytes. Each call makes what the command makes: a new file, a
// new image, a new array.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_table.h"
#include "bench/bench_images.h"
#include "python/npy/npy_image_files.h"
#include "python/py_arrays.h"
#include "python/py_interpreter.h"

namespace korv_bench {
namespace {

// A folder for the files of this run, removed at the end.
struct Folder {
    std::string path = "/tmp/korv_bench_python_" + std::to_string(getpid());
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
};

Folder& Files() {
    static Folder folder;
    return folder;
}

// The image of a side, and the same pixels as the array "a" of the interpreter, in the file
// "a.npy" and as bare bytes in "a.raw".
std::shared_ptr<FloatImage> Source(int side) {
    static int made = 0;
    static std::shared_ptr<FloatImage> image;
    if (made != side) {
        image = Pattern<FloatImage>(side, side);
        PyImageToNp(*image, "a");
        WriteNumPy(Files().File("a.npy"), *image);
        std::ofstream(Files().File("a.raw"), std::ios::binary)
            .write(static_cast<const char*>(image->GetBuf()), image->GetBufSize());
        PyExec("a_path = '" + Files().File("a.npy") + "'\nsave_path = '" + Files().File("np_save.npy") + "'");
        made = side;
    }
    return image;
}

Side Python(const std::string& name, const std::string& statement) {
    return {name, nullptr, [statement](int side, int) -> Body {
                Source(side);
                return [statement] { PyExec(statement); };
            }};
}

void Register() {
    const std::vector<int> sides{4096};
    const std::string written = Files().File("written.npy");

    Compare("writenumpy", "Float", Ours([=](int side, int) -> Body {
                auto image = Source(side);
                return [=] { WriteNumPy(written, *image); };
            }),
            {Python("np.save", "np.save(save_path, a)"),
             {"plain write", nullptr, [=](int side, int) -> Body {
                  auto image = Source(side);
                  return [=] {
                      std::ofstream out(written, std::ios::binary | std::ios::trunc);
                      out.write(static_cast<const char*>(image->GetBuf()), image->GetBufSize());
                  };
              }}},
            sides);

    Compare("readnumpy", "Float", Ours([](int side, int) -> Body {
                Source(side);
                const std::string file = Files().File("a.npy");
                return [file] {
                    FloatImage image;
                    ReadNumPy(file, image);
                };
            }),
            {Python("np.load", "b = np.load(a_path)"),
             {"plain read", nullptr, [](int side, int) -> Body {
                  auto image = Source(side);
                  auto into = std::make_shared<FloatImage>(side, side);
                  const std::string file = Files().File("a.raw");
                  return [=] {
                      std::ifstream in(file, std::ios::binary);
                      in.read(static_cast<char*>(into->GetBuf()), into->GetBufSize());
                  };
              }}},
            sides);

    const Side npCopy = Python("np.copy", "c = np.copy(a)");
    const Side memcpyOf = {"memcpy", nullptr, [](int side, int threads) -> Body {
                               auto image = Source(side);
                               auto into = std::make_shared<FloatImage>(side, side);
                               return [=] { Memcpy(into->GetBuf(), image->GetBuf(), image->GetBufSize(), threads); };
                           }};
    Compare("pyimagetonp", "Float", Ours([](int side, int) -> Body {
                auto image = Source(side);
                return [=] { PyImageToNp(*image, "copied"); };
            }),
            {npCopy, memcpyOf}, sides);
    Compare("pynptoimage", "Float", Ours([](int side, int) -> Body {
                Source(side);
                return [] {
                    FloatImage image;
                    PyNpToImage("a", image);
                };
            }),
            {npCopy, memcpyOf}, sides);
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    QZ_Korvcore_V3::PyStart("");
    korv_bench::Register();
    return korv_bench::Main(argc, argv);
}
