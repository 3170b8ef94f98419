#pragma once
// The text of the error an action raises, for tests that compare error texts.

#include <exception>
#include <string>

#include "base/error.h"

namespace korv_test {

// What ErrorOf gives for an action that raises nothing.
inline const std::string kNoError = "no error";

// The text of the Exception the action raises, or kNoError when it raises none. An exception of
// another class passes through, so an error of the wrong class still fails the test.
template <class Exception = QZ_Korvcore_V3::Error, class F>
std::string ErrorOf(F&& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return kNoError;
}

}  // namespace korv_test
