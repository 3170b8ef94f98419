#pragma once
// The network's configuration words: the activation function of its nodes and whether each node
// has a bias weight. Commands and network files name them by these words; reading one goes
// through the enum registry (an unknown word marks the stream bad and passes the error on).

#include <cstdint>

#include "base/enum_registry.h"

namespace QZ_BPN {

enum ActivationFunction : std::int32_t { Hyperbolic = 0, Linear = 1, Sigmoid = 2 };
enum BiasNodes : std::int32_t { Bias = 0, NoBias = 1 };

using ::operator>>;
using ::operator<<;

}  // namespace QZ_BPN

template <>
struct QZ_Util::EnumNames<QZ_BPN::ActivationFunction> {
    static constexpr const char* key = "enum QZ_BPN::ActivationFunction";
    static constexpr const char* list = "Hyperbolic Linear Sigmoid";
};
template <>
struct QZ_Util::EnumNames<QZ_BPN::BiasNodes> {
    static constexpr const char* key = "enum QZ_BPN::BiasNodes";
    static constexpr const char* list = "Bias NoBias";
};
