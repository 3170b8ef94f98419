/*
 * Gives each test its own temporary folder and the means to fill it: text, raw samples and a
 * header with chosen fields. SetUp must run before a path is built, because it fixes the folder
 * name; a derived fixture that overrides it has to call this one.
 */
#pragma once
// A private folder for ENVI file pairs written by the tests, removed with the fixture.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korv_test {

class EnviFolder : public ::testing::Test {
public:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable string.
        std::string pattern = ::testing::TempDir() + "envi_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path(const std::string& name) const { return folder_ + name; }

    void WriteText(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    template <class T>
    void WriteSamples(const std::string& name, const std::vector<T>& samples) const {
        // Samples go out in the machine's byte order, without a swap.
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(samples.data()),
                  static_cast<std::streamsize>(samples.size() * sizeof(T)));
    }

    static std::string Header(long long samples, long long lines, long long bands, long long dataType,
                              const std::string& interleave = "bil") {
        // Each key keeps the single spaces round the equals sign that the reader's lookup matches.
        return "ENVI\ndescription = {test}\nsamples = " + std::to_string(samples) +
               "\nlines = " + std::to_string(lines) + "\nbands = " + std::to_string(bands) +
               "\nheader offset = 0\nfile type = ENVI Standard\ndata type = " + std::to_string(dataType) +
               "\ninterleave = " + interleave + "\nbyte order = 0\n";
    }

private:
    std::string folder_;
};

}  // namespace korv_test
