/*
 * Fills a working folder with copies of prebuilt plug-ins and a few decoys, with permissions set
 * explicitly. LayPluginFolder makes plugins/ first, because copying and writing need their target
 * folder, then either stops after one file or goes on to the full set. The helpers set permissions
 * after creating each entry, so the umask does not decide them.
 */
#include "tests/plugins/support/plugin_folder.h"

#include <filesystem>
#include <fstream>

#include "tests/support/run_folders.h"

namespace korv_test {

namespace {
namespace fs = std::filesystem;

// Mode 0755: group and others may read and enter, but not write.
constexpr fs::perms kFolderPerms = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms kFilePerms = kFolderPerms;

void CopyFixture(const std::string& name, const fs::path& to) {
    // Overwriting lets a layout be laid again over an earlier one.
    fs::copy_file(PluginFixturesFolder() + name, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, kFilePerms);
}

void MakeFolder(const fs::path& folder) {
    fs::create_directories(folder);
    // Parent folders created on the way keep their default permissions.
    fs::permissions(folder, kFolderPerms);
}

void WriteText(const fs::path& file, const std::string& text) {
    // The temporary stream closes at the end of this statement.
    std::ofstream(file, std::ios::binary) << text;
    fs::permissions(file, kFilePerms);
}
}  // namespace

std::string PluginFixturesFolder() { return RunFolder("KORV_PLUGIN_FIXTURES"); }

void LayPluginFolder(const std::string& folder, PluginLayout layout) {
    const fs::path root(folder);
    const fs::path plugins = root / "plugins";
    MakeFolder(plugins);
    if (layout == PluginLayout::Raising) {
        CopyFixture("kvraise.so", plugins / "kvraise.so");
        return;
    }
    CopyFixture("pluginsQZ.ini", root / "pluginsQZ.ini");
    CopyFixture("kvlist.so", root / "kvlist.so");
    for (const char* name : {"kvbadcam.so", "kvboth.so", "kvcam.so", "kvflags5.so", "kvlegacy.so", "kvneither.so",
                             "kvnoinit.so", "kvv19.so", "kvv22.so", "kvv30.so"}) {
        CopyFixture(name, plugins / name);
    }
    CopyFixture("kvcam.so", plugins / "X.SO");
    CopyFixture("kvcam.so", plugins / "X.so.bak");
    WriteText(plugins / "broken.so", "This text file is no shared library, whatever its name says.\n");
    WriteText(plugins / "notes.txt", "The fixture plug-ins.\n");
    MakeFolder(plugins / "folder.so");
    CopyFixture("kvneither.so", plugins / "folder.so" / "inside.so");
}

}  // namespace korv_test
