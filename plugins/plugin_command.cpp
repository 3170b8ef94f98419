/*
 * Passes a plug-in command its raw arguments and turns the outcome into a reply or an exception.
 */
#include "plugins/plugin_command.h"

#include <iterator>
#include <stdexcept>

#include "plugins/plugin_kv_interface.h"

namespace QZ_PLUGIN_ENV {

// Stream buffer iterators skip no whitespace, so leading blanks survive.
std::string RestOfStream(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PluginCmdIntCommand_v2::Run(std::istream& args, std::ostream& reply) {
    const std::string arguments = RestOfStream(args);
    const char* answer = command->execute(arguments.c_str());
    // Only null means failure; an empty answer is a success.
    if (answer == nullptr) throw std::runtime_error(PluginText(command->getLastError()));
    reply << answer;
}

}  // namespace QZ_PLUGIN_ENV
