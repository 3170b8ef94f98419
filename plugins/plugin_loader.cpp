/*
 * Binds outside command libraries to one workspace in two passes run by LoadAll: first the lines
 * of the list file, then the files of the plug-in folder. Both passes open a library through
 * LoadFromWorkingFolder, look up its exports by name and call its initialize export with callbacks
 * and the workspace, or with the host object for the newer kind. A line or file that fails is
 * reported and passed over, so the next one still gets its turn. Only the list pass remembers its
 * handles, because several lines may name the same library. The host object has to exist before
 * the folder pass, which hands out its raw pointer.
 */
#include "plugins/plugin_loader.h"

#include <fstream>
#include <iostream>

#include "base/word_text.h"
#include "platform/directory_listing.h"
#include "platform/dynamic_library.h"
#include "platform/file_trust.h"
#include "plugins/legacy_interface.h"
#include "plugins/print_box.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_PLUGIN_ENV {

namespace {
using QZ_OS_Specific::FindLibraryExport;

// The cast is unchecked: Fn must match the signature the library really exports under that name.
// Callers compare the result with nullptr before they call it.
template <class Fn>
Fn Export(void* library, const char* name) {
    return reinterpret_cast<Fn>(FindLibraryExport(library, name));
}

struct Loaded {
    void* library = nullptr;  // null when refused or not loadable
    bool refused = false;     // its line is written
    std::string error;        // the loader's reason otherwise
};

// Ends in one of three states: library set, refused set with its line already printed, or error
// filled in. The ownership check and the load use the same absolute path, so both concern the same
// file name.
Loaded LoadFromWorkingFolder(const std::string& path) {
    Loaded loaded;
    const std::string absolute = QZ_OS_Specific::AbsolutePath(path);
    if (QZ_OS_Specific::ChangeableByOthers(absolute)) {
        PrintBoxErrorLine("Refused to load '" + absolute + "': it can be changed by other users");
        loaded.refused = true;
        return loaded;
    }
    loaded.library = QZ_OS_Specific::LoadDynamicLibrary(absolute);
    // The reason is fetched straight after the failed load, before another loader call can replace
    // it.
    if (loaded.library == nullptr) loaded.error = QZ_OS_Specific::LastDynamicLibraryError();
    return loaded;
}

// Case matters and the ending must come last: "blur.so" passes, "blur.so.1" and "blur.SO" do not.
bool EndsWithLibraryEnding(const std::string& name) { return name.size() >= 3 && name.ends_with(".so"); }

void EmptyBoxLine() { PrintBoxLine(""); }
}  // namespace

PluginLoader::~PluginLoader() {
    // The record is cleared only while it still points to this loader's workspace, so one set for
    // another workspace survives.
    if (RecordedWorkspace() == &workspace) SetRecordedWorkspace(nullptr);
}

void PluginLoader::LoadAll() {
    std::cout << std::endl;
    PrintBoxTop();
    PrintBoxLine("starting plugin loading [V=2.1]");
    PrintBoxSeparator();
    EmptyBoxLine();
    PrintBoxLine("Initializing legacy plugins");
    LoadListFile();
    EmptyBoxLine();
    PrintBoxSeparator();
    PrintBoxLine("Running plugin autodetect");
    PrintBoxThinSeparator();
    // Plug-ins receive this object as a raw pointer, so it belongs to the loader and lives as long
    // as the loader does.
    host = std::make_unique<PluginKVInterface>(&workspace);
    AutodetectPlugins();
    PrintBoxSeparator();
    PrintBoxLine("plugin loading complete");
    PrintBoxBottom();
    std::cout << std::endl;
}

void PluginLoader::LoadListFile() {
    std::ifstream list(kPluginListFile);
    if (!list) {
        PrintBoxLine(std::string("No legacy plugins loaded: './") + kPluginListFile + "' not found");
        return;
    }
    // A line such as "blur blur.so BlurCmd some text" yields the command name, the library and the
    // export in that order; what is left of the line goes to InsertCmd.
    for (std::string line; std::getline(list, line);) {
        // getline removes only the newline, so a file with Windows line ends would otherwise carry
        // a carriage return into the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string commandName = QZ_Util::PopFirstWord(line);
        // Blank lines are skipped, and so are lines whose first word is exactly "//".
        if (commandName.empty() || commandName == "//") continue;
        const std::string libraryFile = QZ_Util::PopFirstWord(line);
        const std::string functionName = QZ_Util::PopFirstWord(line);
        PlugInCmdFunction function = nullptr;
        if (LinkDLL(libraryFile, functionName, function) != 0) {
            PrintBoxLine("[InsertPlugInCmds] Failed to link " + libraryFile);
            continue;
        }
        PrintBoxLine("entryPoint " + functionName + " in dll " + libraryFile + " is linked as command: " + commandName);
        workspace.InsertCmd(commandName, PlugInCmdIntCommand(commandName, function, &workspace), line, false);
    }
}

int PluginLoader::LinkDLL(const std::string& libraryFile, const std::string& functionName,
                          PlugInCmdFunction& function) {
    // The key is the spelling used in the list file. A second command from the same library finds
    // its handle here and does not initialize the library again.
    auto linked = listLibraries.find(libraryFile);
    if (linked == listLibraries.end()) {
        const Loaded loaded = LoadFromWorkingFolder(libraryFile);
        // Covers a refused library as well as one that could not be loaded; either way the caller
        // skips the line.
        if (loaded.library == nullptr) {
            std::cout << "[LinkDLL] Could not find dll " << libraryFile << std::endl;
            return 1;
        }
        void* library = loaded.library;
        linked = listLibraries.emplace(libraryFile, library).first;
        const auto initialize = Export<QZ_PlugInInitializeFn>(library, "QZ_PlugInInitialize");
        if (initialize == nullptr) {
            std::cout << "[LinkDLL] Could not find entry point PlugInInitialize in dll " << libraryFile << std::endl;
            return 1;
        }
        initialize(PlugInCreateImage, PlugInGetImage, PlugInCreateString, QZ_ExecuteCmd, &workspace);
    }
    // A line without a third word gives an empty name, which counts as a missing entry point
    // without a lookup.
    function = functionName.empty() ? nullptr : Export<PlugInCmdFunction>(linked->second, functionName.c_str());
    if (function == nullptr) {
        std::cout << "[LinkDLL] Could not find entry point " << functionName << " in dll " << libraryFile << std::endl;
        return 1;
    }
    return 0;
}

void PluginLoader::AutodetectPlugins() {
    std::vector<QZ_OS_Specific::DirectoryEntry> entries;
    if (!QZ_OS_Specific::ListDirectory(std::string("./") + kPluginFolder, entries)) {
        PrintBoxLine("Plugin directory ('./plugins') doesn't exist, aborting autodetect");
        return;
    }
    for (const QZ_OS_Specific::DirectoryEntry& entry : entries) {
        // Subfolders are passed over silently, without a message or a separator.
        if (entry.isDirectory) continue;
        if (EndsWithLibraryEnding(entry.name)) {
            LoadAutoPlugin(entry.name);
        } else {
            PrintBoxLine("File " + entry.name + " is not a dynamic library.");
        }
        PrintBoxThinSeparator();
    }
}

void PluginLoader::LoadAutoPlugin(const std::string& fileName) {
    const Loaded loaded = LoadFromWorkingFolder(std::string(kPluginFolder) + "/" + fileName);
    // The refusal has already printed its own line, so no second message follows.
    if (loaded.refused) return;
    if (loaded.library == nullptr) {
        PrintBoxErrorLine("An error occurred while linking to dynamic library " + fileName);
        PrintBoxErrorLine(loaded.error);
        return;
    }
    void* library = loaded.library;
    const auto initializeAuto = Export<KV_PluginInitializeAutoFn>(library, "KV_PluginInitializeAuto");
    const auto presenceDetect = Export<KV_PluginPresenceDetectFn>(library, "KV_PluginPresenceDetect");
    // Either export is enough to keep the library. One with neither is unloaded here, before any
    // of its exports has been called.
    if (initializeAuto == nullptr && presenceDetect == nullptr) {
        PrintBoxLine("No KV_PluginPresenceDetect entrypoint in dynamic library " + fileName);
        QZ_OS_Specific::UnloadDynamicLibrary(library);
        return;
    }
    // Recorded before the library's exports run, so that code asking for the recorded workspace
    // during those calls finds this one.
    SetRecordedWorkspace(&workspace);
    // A library that has both exports is treated as the newer kind, and its initializeAuto is not
    // called.
    if (presenceDetect != nullptr) {
        const KV_PluginInfo info = presenceDetect();
        PrintBoxLine("Found Korvane plugin '" + fileName + "' - V=" + std::to_string(info.pluginVersionMajor) + "." +
                     std::to_string(info.pluginVersionMinor));
        CheckAndInitPlugin(library, info);
        return;
    }
    PrintBoxLine("Found Korvane legacy autoplugin '" + fileName + "'");
    // Unlike list plug-ins, this kind also receives PlugInInsertCmd, since no list line names its
    // commands.
    initializeAuto(PlugInCreateImage, PlugInGetImage, PlugInCreateString, QZ_ExecuteCmd, PlugInInsertCmd, &workspace);
}

// The version is tested first, then the feature flags, then the entry point; the first failure
// prints its reason and returns before any initialize call.
void PluginLoader::CheckAndInitPlugin(void* library, const KV_PluginInfo& info) {
    if (info.description != nullptr) {
        PrintBoxLine(info.description);
        EmptyBoxLine();
    } else {
        PrintBoxLine("(no description given)");
    }
    constexpr std::uint32_t kInterfaceVersion = 2 * 65536 + 1;
    // Major and minor are packed into one number so that a single comparison orders them: 2.1
    // gives 131073 and passes, 2.2 gives 131074 and is refused, and so is 3.0 with 196608. Older
    // versions pass.
    const auto version = static_cast<std::uint32_t>(std::int32_t{info.interfaceVersionMajor} * 65536 +
                                                    std::int32_t{info.interfaceVersionMinor});
    if (version > kInterfaceVersion) {
        PrintBoxErrorLine("Failed to load - this Korvane plugin loader is too old...");
        return;
    }
    if (info.requiredFeatures != 0) {
        PrintBoxErrorLine("Failed to load - the plugin requires features which are unsupported by this plugin loader");
        PrintBoxErrorLine("Plugin flags: " + std::to_string(info.requiredFeatures));
        return;
    }
    const auto initialize = Export<KV_PluginInitializeFn>(library, "KV_PluginInitialize");
    if (initialize == nullptr) {
        PrintBoxErrorLine("Failed to load plugin - the KV_PluginInitialize entrypoint seems to be missing");
        return;
    }
    initialize(host.get());
    EmptyBoxLine();
    PrintBoxLine("Plugin succesfully loaded");
}

void InsertPlugInCmds(KorvsysCmdInt& workspace) {
    // Kept before anything loads, so a start that fails still leaves nothing behind.
    auto loader = std::make_shared<PluginLoader>(workspace);
    // The workspace shares ownership, so the loader and the host pointer given to plug-ins outlive
    // this function.
    workspace.KeepForLife(loader);
    loader->LoadAll();
}

}  // namespace QZ_PLUGIN_ENV
