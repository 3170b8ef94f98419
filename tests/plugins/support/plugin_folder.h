#pragma once
// Working folders with plug-ins, laid out from the fixture plug-ins the build made (their folder
// comes from CTest in KORV_PLUGIN_FIXTURES) before a server or workspace starts there. Every
// file and folder laid is writable by its owner alone, as the loader asks.

#include <string>

namespace korv_test {

enum class PluginLayout {
    // pluginsQZ.ini with kvlist.so beside it, and in plugins/: every fixture plug-in but
    // kvraise.so, copies of kvcam.so named X.SO and X.so.bak, a text file named broken.so, a
    // folder named folder.so and a file notes.txt.
    Full,
    // plugins/kvraise.so alone.
    Raising,
};

// The folder of the fixture plug-ins, with a trailing slash.
std::string PluginFixturesFolder();

// Lays the layout into `folder`, which exists.
void LayPluginFolder(const std::string& folder, PluginLayout layout);

}  // namespace korv_test
