/*
 * Passes run-time library loading straight to the dl functions, which keep the text of a failure
 * until it is fetched.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace QZ_OS_Specific {

void* LoadDynamicLibrary(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* FindLibraryExport(void* library, const std::string& name) { return dlsym(library, name.c_str()); }

void UnloadDynamicLibrary(void* library) { dlclose(library); }

std::string LastDynamicLibraryError() {
    // dlerror clears the error as it reports it, so asking twice in a row gives an empty string.
    const char* text = dlerror();
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace QZ_OS_Specific
