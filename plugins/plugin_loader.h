#pragma once
// The plug-in loader: at start-up it binds the command functions of the list plug-ins named in
// ./pluginsQZ.ini and starts every library of ./plugins, as a version-2 plug-in or a legacy
// auto plug-in, reporting each step in a framed block on the console (failures on standard
// error). Libraries load only by absolute path from the working folder, and only when no other
// user could have changed them or their folder. The loader catches nothing: an error raised
// while a plug-in starts ends the start-up.
//
// Its state (the linked list libraries, the host interface) belongs to the workspace it ran for.
// Libraries stay loaded until the process ends; a later workspace starts them again.

#include <map>
#include <memory>
#include <string>

#include "plugins/plugin_env.h"
#include "plugins/plugin_interface.h"
#include "plugins/plugin_kv_interface.h"

namespace QZ_PLUGIN_ENV {

inline constexpr const char* kPluginListFile = "pluginsQZ.ini";
inline constexpr const char* kPluginFolder = "plugins";

class PluginLoader {
public:
    explicit PluginLoader(KorvsysCmdInt& workspace) : workspace(workspace) {}
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    // The whole pass, frame included.
    void LoadAll();
    // 0 with `function` set when the library (started on its first load) has the export.
    int LinkDLL(const std::string& libraryFile, const std::string& functionName, PlugInCmdFunction& function);
    void AutodetectPlugins();
    void LoadAutoPlugin(const std::string& fileName);
    void CheckAndInitPlugin(void* library, const KV_PluginInfo& info);

private:
    void LoadListFile();

    KorvsysCmdInt& workspace;
    std::map<std::string, void*> listLibraries;  // by the name the list file gives
    // Made before the folder pass, whether or not the folder exists.
    std::unique_ptr<PluginKVInterface> host;
};

// The loader as a command set: runs the pass for the workspace, which keeps the loader's state.
void InsertPlugInCmds(KorvsysCmdInt& workspace);

}  // namespace QZ_PLUGIN_ENV
