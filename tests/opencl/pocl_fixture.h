/*
 * Gives OpenCL tests a ready environment and short helpers around it. SetUp skips the test when no
 * platform answers; otherwise it builds the environment, then a context, then a queue on that
 * context, and the helpers use these three. A test typically builds a program, fills buffers, sets
 * arguments by kernel name, runs and reads back. Transfers and RunWait block until done, so host
 * data can be compared straight afterwards.
 */
#pragma once
// An initialised OpenCL environment on the CPU device (PoCL in CI) with one context and one
// in-order queue; the tests skip, saying why, on a machine without an OpenCL platform.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "opencl/opencl_qz.h"
#include "platform/opencl_api.h"

namespace korv_test {

// A missing library stops the test before the call through api, and a failed query or a count of
// zero also gives false.
inline bool HaveOpenCLPlatform() {
    const QZ_OS_Specific::OpenCLApi* api = QZ_OS_Specific::LoadOpenCL();
    cl_uint count = 0;
    return api != nullptr && api->clGetPlatformIDs.call(0, nullptr, &count) == CL_SUCCESS && count > 0;
}

// GTEST_SKIP returns from the function it stands in, so this must be used directly in a void
// function such as SetUp; the test body is then not run.
#define KORV_SKIP_WITHOUT_OPENCL()                                                                   \
    do {                                                                                             \
        if (!korv_test::HaveOpenCLPlatform())                                                        \
            GTEST_SKIP() << "no OpenCL platform: install pocl-opencl-icd (scripts/setup does) to run"; \
    } while (0)

// The text of the error `action` raises, "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& action) {
    // A CLError reads like "clSetKernelArg (-49)", other standard exceptions give their what()
    // text, and anything else passes through to the caller.
    try {
        action();
    } catch (const QZ_OpenCL::CLError& e) {
        return e.CallName() + " (" + std::to_string(e.Code()) + ")";
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class PoclTest : public ::testing::Test {
protected:
    void SetUp() override {
        KORV_SKIP_WITHOUT_OPENCL();
        env = std::make_unique<QZ_OpenCL::OpenCL_QZ>();
        env->Init(QZ_OpenCL::PlatformVendor::AllPlatforms, QZ_OpenCL::DeviceType::CPU);
        context = env->CreateContext(0, {0});
        queue = env->CreateQueue(context, 0, QZ_OpenCL::QOutOfOrder::OutOfOrderDisabled,
                                 QZ_OpenCL::QProfiling::ProfilingDisabled);
    }

    // A built program with its kernel `kernel` added.
    std::int32_t Program(const std::string& source, const std::string& kernel, const std::string& options = "") {
        const std::int32_t id = env->CreateProgram(context, source);
        env->Build(id, options);
        env->AddKernel(id, kernel);
        return id;
    }

    template <class T>
    std::int32_t BufferOf(const std::vector<T>& values) {
        const auto bytes = static_cast<std::int64_t>(values.size() * sizeof(T));
        const std::int32_t id = env->CreateBuffer(context, bytes, QZ_OpenCL::BufferRWType::ReadWrite);
        // The write must finish before returning, because callers often pass a temporary vector
        // that dies with the statement.
        env->WriteBuffer(queue, id, bytes, values.data(), {}, -1, QZ_OpenCL::WaitType::Wait);
        return id;
    }

    template <class T>
    std::vector<T> Contents(std::int32_t buffer, std::size_t count) {
        std::vector<T> values(count);
        env->ReadBuffer(queue, buffer, static_cast<std::int64_t>(count * sizeof(T)), values.data(), {}, -1,
                        QZ_OpenCL::WaitType::Wait);
        return values;
    }

    static QZ_OpenCL::NDRange Range(std::vector<std::size_t> sizes) {
        QZ_OpenCL::NDRange range;
        // The caller must not give more sizes than range.sizes can hold.
        range.dimensions = static_cast<int>(sizes.size());
        for (std::size_t i = 0; i < sizes.size(); ++i) range.sizes[i] = sizes[i];
        return range;
    }

    void RunWait(const std::string& kernel, const QZ_OpenCL::NDRange& global,
                 const QZ_OpenCL::NDRange& local = QZ_OpenCL::NDRange{}) {
        env->Run(queue, kernel, QZ_OpenCL::NDRange{}, global, local, {}, -1, QZ_OpenCL::WaitType::Wait);
    }

    // GoogleTest makes a new fixture object for each test, so ids start afresh in each one.
    std::unique_ptr<QZ_OpenCL::OpenCL_QZ> env;
    std::int32_t context = -1, queue = -1;
};

}  // namespace korv_test
