/*
 * Runs the parameter actions through three shared templates: WriteParam ends in ReadParam, and
 * both go through CheckParam, so a set is checked twice, once after the write and once after the
 * read back.
 */
#include "plugins/plugin_param_cmds.h"

#include <stdexcept>

#include "plugins/plugin_kv_interface.h"

namespace QZ_PLUGIN_ENV {

namespace {
template <class Param>
void CheckParam(Param* param, const char* prefix) {
    if (const char* error = param->getLastError()) throw std::runtime_error(prefix + std::string(error));
}

template <class Param>
auto ReadParam(Param* param, const char* prefix) {
    // The value is fetched before the check because the error describes the call just made; a
    // throw discards it.
    auto value = param->get();
    CheckParam(param, prefix);
    return value;
}

// If the parameter stores 6 when asked for 7, the caller gets 6.
template <class Param, class Value>
auto WriteParam(Param* param, const Value& value, const char* prefix) {
    param->set(value);
    CheckParam(param, prefix);
    return ReadParam(param, prefix);
}
}  // namespace

std::int32_t PluginGetIntCmd::Execute() { return ReadParam(param, "[PluginGetIntCmd::Execute] "); }

std::int32_t PluginSetIntCmd::Execute(std::int32_t value) {
    return WriteParam(param, value, "[PluginSetIntCmd::Execute] ");
}

double PluginGetFloatCmd::Execute() { return ReadParam(param, "[PluginGetFloatCmd::Execute] "); }

double PluginSetFloatCmd::Execute(double value) { return WriteParam(param, value, "[PluginSetFloatCmd::Execute] "); }

std::string PluginGetStringCmd::Execute() { return PluginText(ReadParam(param, "[PluginGetStringCmd::Execute] ")); }

std::string PluginSetStringCmd::Execute(const std::string& value) {
    // The pointer stays valid for the whole call because the caller owns the string.
    return PluginText(WriteParam(param, value.c_str(), "[PluginSetStringCmd::Execute] "));
}

void PluginOnePushCmd::Execute() {
    param->push();
    CheckParam(param, "[PluginOnePushCmd::Execute] ");
}

}  // namespace QZ_PLUGIN_ENV
