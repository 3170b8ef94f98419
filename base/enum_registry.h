#pragma once
// Enum-name registry: every enum type has one list of value names; a value is the position of
// its name. Words in commands, scripts, files and answers go through StrToEnum/EnumToStr.
//
// An enum type joins the registry by specialising EnumNames with its key ("enum " and the
// type's qualified name) and its blank-separated name list; the list is registered the first
// time the registry is asked about the type, so no start-up order or linker question arises.

#include <istream>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/error.h"

namespace QZ_Util {

template <class T>
struct EnumNames;  // static constexpr const char* key; static constexpr const char* list;

// The names of an enum of the library's namespace, written at global scope after the enum.
#define KORV_ENUM_NAMES(Type, words)                                      \
    template <>                                                           \
    struct QZ_Util::EnumNames<QZ_Korvcore_V3::Type> {                     \
        static constexpr const char* key = "enum QZ_Korvcore_V3::" #Type; \
        static constexpr const char* list = words;                        \
    }

template <class T>
concept RegisteredEnum = std::is_enum_v<T> && requires {
    { EnumNames<T>::key } -> std::convertible_to<const char*>;
    { EnumNames<T>::list } -> std::convertible_to<const char*>;
};

class EnumRegistry {
public:
    // Splits `list` at white space and stores the words under `key`, replacing earlier ones.
    void Register(const std::string& key, const std::string& list);
    // Null when nothing is registered under `key`.
    const std::vector<std::string>* Find(const std::string& key) const;
    // Every key with its words, ordered by key.
    std::vector<std::pair<std::string, std::vector<std::string>>> Lists() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<std::string>> names_;
};

EnumRegistry& GetEnumRegistry();

namespace detail {
// "enum " and the qualified name of a type that has no EnumNames of its own.
std::string UnregisteredKey(const std::type_info& type);

// Every enum the program reads or writes has its list registered when the program starts too,
// so that a listing of the registry shows them all, not only those used so far.
template <class T>
inline const bool kRegisteredAtStart =
    (GetEnumRegistry().Register(EnumNames<T>::key, EnumNames<T>::list), true);

// The key of T, registering T's own list on first use.
template <class T>
std::string KeyOf() {
    if constexpr (RegisteredEnum<T>) {
        (void)kRegisteredAtStart<T>;
        static std::once_flag once;
        std::call_once(once, [] { GetEnumRegistry().Register(EnumNames<T>::key, EnumNames<T>::list); });
        return EnumNames<T>::key;
    } else {
        return UnregisteredKey(typeid(T));
    }
}
// Adds badbit without the stream raising a failure of its own: the registry's error is the one
// the caller sees.
void MarkBad(std::istream& is);
int StrToEnumByKey(const std::string& key, const std::string& name);
std::string EnumToStrByKey(const std::string& key, int value);
}  // namespace detail

template <class T>
void RegisterEnumNames(const std::string& list) {
    GetEnumRegistry().Register(detail::KeyOf<T>(), list);
}

template <class T>
int StrToEnum(const std::string& name) {
    return detail::StrToEnumByKey(detail::KeyOf<T>(), name);
}

template <class T>
std::string EnumToStr(int value) {
    return detail::EnumToStrByKey(detail::KeyOf<T>(), value);
}
// The same for a value of the enum itself, which a scoped enum does not turn into an int.
template <RegisteredEnum T>
std::string EnumToStr(T value) {
    return EnumToStr<T>(static_cast<int>(value));
}

// Reads one white-space-delimited word into an enum; an unknown or missing word marks the
// stream bad and passes the QZ_Util::Error on.
template <RegisteredEnum T>
std::istream& ReadEnum(std::istream& is, T& value) {
    std::string word;
    is >> word;
    try {
        value = static_cast<T>(StrToEnum<T>(word));
    } catch (const Error&) {
        detail::MarkBad(is);
        throw;
    }
    return is;
}

}  // namespace QZ_Util

// The stream operators for every registered enum, visible from every namespace that uses them.
template <QZ_Util::RegisteredEnum T>
std::istream& operator>>(std::istream& is, T& value) {
    return QZ_Util::ReadEnum(is, value);
}
template <QZ_Util::RegisteredEnum T>
std::ostream& operator<<(std::ostream& os, T value) {
    return os << QZ_Util::EnumToStr<T>(static_cast<int>(value));
}
namespace QZ_Korvcore_V3 {
using ::operator>>;
using ::operator<<;
}  // namespace QZ_Korvcore_V3
namespace QZ_OS_Specific {
using ::operator>>;
using ::operator<<;
}  // namespace QZ_OS_Specific
