/*
 * Connects legacy plug-ins and the workspace in both directions. Plug-ins call the host through
 * functions that receive the workspace as an untyped pointer, and those that use it hold the host
 * lock. In the other direction PlugInInsertCmd wraps a plug-in function in an interpreter command,
 * and PlugInCmd later calls it and turns its status and text into a reply or an Error. Such
 * commands run on the recorded workspace, so SetRecordedWorkspace must come before their
 * registration.
 */
#include "plugins/legacy_interface.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/error.h"
#include "base/word_text.h"
#include "core/display_lut.h"
#include "plugins/host_lock.h"
#include "plugins/plugin_kv_interface.h"
#include "plugins/print_box.h"
#include "plugins/type_codes.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_PLUGIN_ENV {

namespace {
constexpr const char* kNoWorkspace = "cmdInt parameter not specified, QZ_PlugInInitialize not correctly executed ??";

// Null until the first SetRecordedWorkspace; a command registered before that is refused by
// PlugInCmd when it runs.
KorvsysCmdInt* recordedWorkspace = nullptr;

KorvsysCmdInt& WorkspaceOf(void* workspace, const char* operation) {
    if (workspace == nullptr) throw Error(operation, kNoWorkspace);
    // The cast is unchecked: the pointer must have started as a KorvsysCmdInt pointer.
    return *static_cast<KorvsysCmdInt*>(workspace);
}

// The callback's body under its name: see the header.
template <class F>
auto UnderName(const char* name, F&& body) {
    // Taken outside the try block and held until the body's result is returned or its exception
    // has been renamed.
    const HostGuard guard(HostLock());
    try {
        return body();
    } catch (const Error& e) {
        throw Error(name, e.what());
    } catch (...) {
        throw Error(name, "An error occured\n");
    }
}

struct FreeText {
    // Result texts come from malloc, as in PlugInCreateString, so delete would not match.
    void operator()(char* text) const { std::free(text); }
};
}  // namespace

void SetRecordedWorkspace(KorvsysCmdInt* workspace) { recordedWorkspace = workspace; }

KorvsysCmdInt* RecordedWorkspace() { return recordedWorkspace; }

void* PlugInCreateImage(const char* name, std::int32_t typeCode, std::int32_t height, std::int32_t width,
                        void* workspace) {
    static constexpr const char* kName = "PlugInCreateImage";
    return UnderName(kName, [&] {
        KorvsysCmdInt& ws = WorkspaceOf(workspace, kName);
        std::unique_ptr<Image> image = CreateImageFromTypeCode(typeCode, height, width);
        // A table entry without pixels would break every listing of the workspace.
        if (!image->IsInitialised()) {
            throw Error(kName, "invalid image size: " + std::to_string(height) + " x " + std::to_string(width));
        }
        // Fetched now because the move below leaves `image` empty.
        void* pixels = image->GetBuf();
        ws.InsertImage(PluginText(name), std::move(image), DisplayLUT::Stretch, kName, true);
        return pixels;
    });
}

void* PlugInGetImage(const char* name, std::int32_t* typeCode, std::int32_t* height, std::int32_t* width,
                     void* workspace) {
    static constexpr const char* kName = "PlugInGetImage";
    return UnderName(kName, [&] {
        Image& image = *WorkspaceOf(workspace, kName).GetImage(PluginText(name));
        if (height != nullptr) *height = image.GetHeight();
        if (width != nullptr) *width = image.GetWidth();
        const std::int32_t code = TypeCodeOf(image);
        // Height and width are already written at this point, so they are set even when the type
        // is refused.
        if (code == 0) throw Error(kName, "Unknown image type");
        if (typeCode != nullptr) *typeCode = code;
        return image.GetBuf();
    });
}

char* PlugInCreateString(std::int32_t size) {
    // Widened before adding 1, so the largest 32-bit size does not overflow. A negative size ends
    // in the same error as a failed allocation.
    char* text = size < 0 ? nullptr : static_cast<char*>(std::malloc(static_cast<std::size_t>(size) + 1));
    if (text == nullptr) throw Error("PlugInCreateString", "Out of memory\n");
    text[0] = '\0';
    return text;
}

void QZ_ExecuteCmd(const char* commandLine, char* result, std::int32_t maxSizeResult, void* workspace) {
    static constexpr const char* kName = "QZ_ExecuteCmd";
    UnderName(kName, [&] {
        KorvsysCmdInt& ws = WorkspaceOf(workspace, kName);
        const std::string answer = QZ_Util::StripExecTime(ws.ExecRequest(PluginText(commandLine)));
        // Equality fails too, since the terminating zero needs a byte: an answer of 10 characters
        // needs room for 11. The request has already run by now, so its effects remain when this
        // raises.
        if (static_cast<std::int64_t>(answer.size()) >= maxSizeResult) {
            throw Error(kName, "maxSizeResult is too small, should be greater than " + std::to_string(answer.size()));
        }
        if (result == nullptr) throw Error(kName, "no result buffer given");
        std::memcpy(result, answer.c_str(), answer.size() + 1);
    });
}

void PlugInInsertCmd(PlugInCmdFunction entry, const char* name, const char* usage, void* workspace, bool replace) {
    static constexpr const char* kName = "PlugInInsertCmd";
    // Takes the lock without UnderName, so exceptions from InsertCmd pass through unchanged.
    const HostGuard guard(HostLock());
    const std::string commandName = PluginText(name);
    // Printed before the checks, so the line also appears for a registration that is then refused.
    PrintBoxLine("insert command:  " + commandName);
    KorvsysCmdInt& ws = WorkspaceOf(workspace, kName);
    if (entry == nullptr) throw Error(kName, "no command function given");
    // The command is listed in `ws` but keeps the workspace recorded at this moment; recording
    // another one later does not change it.
    ws.InsertCmd(commandName, PlugInCmdIntCommand(commandName, entry, recordedWorkspace), PluginText(usage), replace);
}

void PlugInCmd(const std::string& name, PlugInCmdFunction entry, std::istream& args, std::ostream& reply,
               KorvsysCmdInt* workspace) {
    if (workspace == nullptr) throw Error(name, kNoWorkspace);
    std::vector<std::string> words;
    for (std::string word; args >> word;) words.push_back(word);
    // Filled only after `words` is complete, because growing that vector would move the strings
    // and invalidate the pointers.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    // A closing null as in the argv of main; the count passed to the plug-in leaves it out.
    argv.push_back(nullptr);

    char* result = nullptr;
    std::int32_t status = 0;
    {
        // The inner block ends the timing right after the call, before the result is handled.
        const TimerBracket timed(*workspace);
        status = entry(static_cast<std::int32_t>(words.size()), argv.data(), &result, workspace);
    }
    // Takes ownership before the status is examined, so the text is freed on the error path as
    // well.
    std::unique_ptr<char, FreeText> text(result);
    if (status != 0) {
        // Copied first, because the plug-in's text is freed before the Error is raised.
        const std::string message = text ? std::string(text.get()) : std::string("An error occured in plugin dll");
        text.reset();
        throw Error(name, message);
    }
    if (text) reply << text.get();
}

}  // namespace QZ_PLUGIN_ENV
