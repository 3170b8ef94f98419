#pragma once
// Plug-ins call the host from the request thread and from the threads of a trigger command:
// every host entry point of the plug-in interfaces holds this one lock while it runs. It is
// recursive, so a plug-in command that calls back into the host on the same thread still works.

#include <mutex>

namespace QZ_PLUGIN_ENV {

std::recursive_mutex& HostLock();

using HostGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace QZ_PLUGIN_ENV
