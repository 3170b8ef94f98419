/*
 * Holds the single process-wide recursive mutex, created on first use.
 */
#include "plugins/host_lock.h"

namespace QZ_PLUGIN_ENV {

std::recursive_mutex& HostLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace QZ_PLUGIN_ENV
