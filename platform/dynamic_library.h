#pragma once
// Libraries loaded at run time: load by path, look up an export by name, unload, and the
// loader's text for the last failure.

#include <string>

namespace QZ_OS_Specific {

// Binds every symbol at once and keeps the library's symbols to itself. Null on failure; the
// reason is then LastDynamicLibraryError().
void* LoadDynamicLibrary(const std::string& path);
// Null when the library has no export of that name.
void* FindLibraryExport(void* library, const std::string& name);
void UnloadDynamicLibrary(void* library);
// The loader's text for the last failure of the calling thread; empty when there is none.
std::string LastDynamicLibraryError();

}  // namespace QZ_OS_Specific
