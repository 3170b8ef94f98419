/*
 * Translates enum value names to list positions and back through one process-wide table of word
 * lists. Register fills a list, and the two ByKey conversions fetch it with Find, then search it
 * for a name or index it by value. A key without a list and a value or name outside the list both
 * end in a thrown Error.
 */
#include "base/enum_registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "base/number_text.h"

namespace QZ_Util {

void EnumRegistry::Register(const std::string& key, const std::string& list) {
    std::vector<std::string> words;
    std::istringstream in(list);
    for (std::string word; in >> word;) words.push_back(word);
    // The text is split before the lock is taken, so other threads wait only for the map store.
    std::lock_guard<std::mutex> lock(mutex_);
    names_[key] = std::move(words);
}

const std::vector<std::string>* EnumRegistry::Find(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = names_.find(key);
    return it == names_.end() ? nullptr : &it->second;  // entries are never removed
}

std::vector<std::pair<std::string, std::vector<std::string>>> EnumRegistry::Lists() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy is made while the lock is held, so the caller can walk it during later
    // registrations.
    return {names_.begin(), names_.end()};
}

EnumRegistry& GetEnumRegistry() {
    static EnumRegistry* registry = new EnumRegistry;  // lives to process exit
    return *registry;
}

namespace detail {

std::string UnregisteredKey(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return std::string("enum ") + (status == 0 && name ? name.get() : type.name());
}

void MarkBad(std::istream& is) {
    try {
        is.setstate(std::ios::badbit);
    } catch (const std::ios_base::failure&) {
        // the bit is set; the stream's own exception is not the error to report
    }
}

int StrToEnumByKey(const std::string& key, const std::string& name) {
    const auto* names = GetEnumRegistry().Find(key);
    if (names == nullptr) throw Error("[StrToEnum] " + key + " is not registered");
    // The first match wins: in the list "A B A", "A" gives 0.
    for (std::size_t i = 0; i < names->size(); ++i)
        if ((*names)[i] == name) return static_cast<int>(i);
    // Registered words are never empty, so an empty name always gets here and receives its own
    // message.
    if (name.empty()) throw Error("[StrToEnum] empty string not allowed as value for parameter");
    throw Error("[StrToEnum] illegal value for parameter, value = " + name);
}

std::string EnumToStrByKey(const std::string& key, int value) {
    const auto* names = GetEnumRegistry().Find(key);
    if (names == nullptr) throw Error("[EnumToStr] " + key + " is not registered");
    if (value < 0 || static_cast<std::size_t>(value) >= names->size())
        throw Error("[EnumToStr] illegal value for " + key + " " + IntToStr(value));
    return (*names)[static_cast<std::size_t>(value)];
}

}  // namespace detail
}  // namespace QZ_Util
