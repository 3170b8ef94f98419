/*
 * Opens the OpenCL loader on demand and publishes a table of its entry points. LoadOpenCL fills a
 * local table under the mutex and copies it to the shared one only when complete. The atomic
 * pointer is set last, so LoadedOpenCL can read it without the lock.
 */
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/opencl_api.h"

namespace QZ_OS_Specific {

namespace {
std::mutex loadMutex;
OpenCLApi boundApi;
std::atomic<const OpenCLApi*> loaded{nullptr};

template <class Function>
bool Bind(void* library, const char* symbol, OpenCLEntry<Function>& entry) {
    entry.call = reinterpret_cast<Function*>(dlsym(library, symbol));
    return entry.call != nullptr;
}
}  // namespace

std::string OpenCLLoaderFile() {
    const char* file = std::getenv("KORVHOST_OPENCL_LOADER");
    // A variable set to an empty string counts as unset.
    return file != nullptr && *file != '\0' ? file : "libOpenCL.so.1";
}

const OpenCLApi* LoadOpenCL() {
    std::lock_guard lock(loadMutex);
    if (const OpenCLApi* api = loaded.load()) return api;
    void* library = dlopen(OpenCLLoaderFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    OpenCLApi api;
    bool complete = true;
// The symbol looked up is the function's real name, not callName, which may differ. Bind stands
// before the && so that it runs for every entry.
#define KORV_OPENCL_BIND(function, callName) complete = Bind(library, #function, api.function) && complete;
    KORV_OPENCL_ENTRIES(KORV_OPENCL_BIND)
#undef KORV_OPENCL_BIND
    if (!complete) {
        dlclose(library);
        return nullptr;
    }
    boundApi = api;
    loaded.store(&boundApi);
    return &boundApi;
}

const OpenCLApi* LoadedOpenCL() { return loaded.load(); }

}  // namespace QZ_OS_Specific
