// A process whose interpreter never starts: every Python operation refuses with its own name and
// runs no Python, and the commands check their words and images before that.

#include <Python.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commands/python/python_cmds.h"
#include "core/image_classes.h"
#include "commands/general/general_cmds.h"
#include "python/py_arrays.h"
#include "python/py_interpreter.h"
#include "tests/interpreter/interpreter_test_support.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

// Each operation is called directly, without the command layer, and must throw before it touches
// Python or its arguments. The pixel set to 9 and the image's width are read again at the end to
// show that the refused PyNpToImage left its target alone.
TEST(PythonNotStarted, EveryOperationRefusesWithItsOwnName) {
    ByteImage image(2, 3);
    image.PixelAt(1, 1) = 9;
    struct Case {
        const char* operation;
        std::function<void()> call;
    };
    // PyEval stands here both with and without a result type, and the image operations with
    // several image classes, since each may take a path of its own to the same check.
    const Case cases[] = {
        {"PyExec", [] { PyExec("import os"); }},
        {"PyEval", [] { PyEval("x = 1", PyReturnType::None); }},
        {"PyEval", [] { PyEval("1", PyReturnType::Integer); }},
        {"PyExecFile", [] { PyExecFile("script.py", PyReturnType::Bool); }},
        {"PyCWD", [] { PyCWD("/tmp"); }},
        {"PyPWD", [] { PyPWD(); }},
        {"PyImageToNp", [&] { PyImageToNp(image, "a"); }},
        {"PyImageToNp", [&] { PyImageToNp(RGB888Image(1, 1), "a"); }},
        {"PyNpToImage", [&] { PyNpToImage("a", image); }},
        {"PyNpToImage", [&] { ComplexDoubleImage c; PyNpToImage("a", c); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { c.call(); }), "[" + std::string(c.operation) + "] Python intepreter is not yet started");
    }
    // ByteImage(2, 3) is 2 high and 3 wide, so the width is the second number.
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.PixelAt(1, 1), 9);
    EXPECT_FALSE(PyInterpreterStarted());
    EXPECT_FALSE(Py_IsInitialized());
}

TEST(PythonNotStarted, PyStopAndABadHomeChangeNothing) {
    // PyStop gives this same text even though no interpreter is active.
    EXPECT_EQ(ErrorOf([] { PyStop(); }), "[PyStop] PyStop not yet implemented intepreter already active");
    // A home without this Python's standard library never reaches the library, which would
    // end the process.
    for (const char* home : {"/nonexistent", "/tmp", "/usr/lib"}) {
        // /tmp and /usr/lib normally exist, so looking for the folder alone would not be enough to
        // refuse them.
        EXPECT_EQ(ErrorOf([&] { PyStart(home); }), std::string("[PyStart] python home not found: ") + home);
    }
    EXPECT_FALSE(PyInterpreterStarted());
    EXPECT_FALSE(Py_IsInitialized());
    // A refused start leaves the state as it was, so the other operations still refuse.
    EXPECT_EQ(ErrorOf([] { PyExec("1"); }), "[PyExec] Python intepreter is not yet started");
}

// The general set supplies "create", which makes the image the Python commands are tried on.
void RegisterSets(KorvsysCmdInt& ws) {
    InsertGeneralCmds(ws);
    InsertPythonCmds(ws);
}

TEST(PythonNotStarted, TheCommandsCheckWordsAndImagesFirst) {
    const CommandSetRegistration sets[] = {RegisterSets};
    auto ws = korv_test::MakeWorkspace(0, EchoMode::EchoOff, false, sets);
    // An assertion, because the cases below that name b mean nothing without it.
    ASSERT_EQ(StripElapsedTime(ws->ExecRequest("create b ByteImage 2 3")), "");
    struct Case {
        const char* request;
        const char* answer;
    };
    // The cases of a command go from too few words to a complete request. For pyimagetonp, a
    // missing word is an input error, then an unknown image is named, and only "b a" gets as far
    // as the interpreter check. pyeval and pyexecfile read the result type first, so with no words
    // they report the empty type, and "integer" fails on its lower-case letter.
    const Case cases[] = {
        {"pyimagetonp", "[PyImageToNp] input error"},
        {"pyimagetonp b", "[PyImageToNp] input error"},
        {"pyimagetonp nosuch a", "[CheckIsImage] no image with name: nosuch"},
        {"pyimagetonp b a", "[PyImageToNp] Python intepreter is not yet started"},
        {"pynptoimage a b", "[PyNpToImage] input error"},
        {"pynptoimage a b NoImage", "[CreateNewImage] invalid imageType NoImage"},
        {"pynptoimage a b ByteImage", "[PyNpToImage] Python intepreter is not yet started"},
        {"pyeval", "[StrToEnum] empty string not allowed as value for parameter"},
        {"pyeval integer 1", "[StrToEnum] illegal value for parameter, value = integer"},
        {"pyeval Integer", "[PyEval] input error"},
        {"pyeval Integer 1 + 2", "[PyEval] Python intepreter is not yet started"},
        {"pyexec", "[PyExec] input error"},
        {"pyexec import os", "[PyExec] Python intepreter is not yet started"},
        {"pyexecfile", "[StrToEnum] empty string not allowed as value for parameter"},
        {"pyexecfile Bool", "[PyExecFile] input error"},
        {"pyexecfile Bool s.py", "[PyExecFile] Python intepreter is not yet started"},
        {"pycwd", "[PyCWD] input error"},
        {"pycwd /tmp", "[PyCWD] Python intepreter is not yet started"},
        {"pypwd", "[PyPWD] Python intepreter is not yet started"},
        {"pystop", "[PyStop] PyStop not yet implemented intepreter already active"},
        {"pystart \"/nonexistent\"", "[PyStart] python home not found: /nonexistent"},
    };
    for (const Case& c : cases) {
        // Caught as std::exception, so the text is compared whichever error class a command
        // throws.
        EXPECT_EQ(ErrorOf<std::exception>([&] { ws->ExecRequest(c.request); }), c.answer) << c.request;
    }
    // The refused requests neither removed b nor left a new image named a behind.
    EXPECT_TRUE(ws->IsImage("b"));
    EXPECT_FALSE(ws->IsImage("a"));
    EXPECT_FALSE(Py_IsInitialized());
}

}  // namespace
