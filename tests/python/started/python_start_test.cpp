// The interpreter started once for the whole program, and the edge cases of the start, the
// code, its conversions and its errors, and the working directory, in order.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/python/started/python_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_py_test::Answer;
using korv_py_test::ErrorText;
using korv_py_test::Py;

// GoogleTest runs SetUp before the first test, so the tests below can evaluate Python at once. The
// two checks show that PyStart is what brings the interpreter up. Nothing here stops it again, so
// a second SetUp in the same process would fail at the first check.
class StartOnce : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_FALSE(PyInterpreterStarted());
        PyStart("");
        ASSERT_TRUE(PyInterpreterStarted());
    }
};
// Registration happens while statics are initialised, before the tests are run. GoogleTest takes
// ownership of the object, so this pointer must never be deleted.
const auto* const kStart = ::testing::AddGlobalTestEnvironment(new StartOnce);

// pybind11's wording when its detailed messages are off. A debug build, or one that defines the
// macro, words the error differently, and the comparisons with this text would then fail.
const std::string kCastError =
    "Unable to cast Python instance to C++ type (#define PYBIND11_DETAILED_ERROR_MESSAGES or compile in debug mode "
    "for details)";

TEST(PythonStart, TheStartStatementsRanAndASecondStartChangesNothing) {
    // Nothing is imported here, so these three names can only come from the start itself.
    EXPECT_EQ(Py("np.__name__ + ' ' + sys.__name__ + ' ' + os.__name__"), "numpy sys os");
    EXPECT_EQ(Py("sys.argv"), "['']");
    EXPECT_EQ(PyEval("'.' in sys.path", PyReturnType::Bool), "true");
    // Debian's interpreter and NumPy, whatever python3 comes first on PATH.
    EXPECT_EQ(Py("sys.executable"), "/usr/bin/python3");
    EXPECT_EQ(Py("np.__file__"), "/usr/lib/python3/dist-packages/numpy/__init__.py");

    // Set before the refused starts and the refused stop. Reading 42 at the end shows that none of
    // them reset the namespace.
    PyExec("kept = 41");
    // An empty, a missing and an existing home give the same error, so a running interpreter is
    // refused whatever the home is.
    for (const char* home : {"", "/nonexistent", "/usr"}) {
        EXPECT_EQ(ErrorText([&] { PyStart(home); }), "[PyStart] Python intepreter already active") << home;
    }
    EXPECT_EQ(ErrorText([] { PyStop(); }), "[PyStop] PyStop not yet implemented intepreter already active");
    EXPECT_EQ(PyEval("kept + 1", PyReturnType::Integer), "42");
}

TEST(PythonStart, ValuesConvertByReturnType) {
    // An assignment is a statement with no value, hence the empty answer. x stays 5 in the shared
    // namespace: the cases below read it, and so does the "x > 3" request in the last test, which
    // therefore needs this test to have run first.
    EXPECT_EQ(PyEval("x = 5", PyReturnType::None), "");
    struct Case {
        const char* code;
        PyReturnType kind;
        std::string answer;
    };
    // Integer covers 32 signed bits: 2**31 - 1 converts and 2**31 does not. Float prints ten
    // significant digits, so the float32 nearest to 0.1 shows as 0.1000000015. Bool takes None and
    // objects with their own truth method, such as NumPy scalars, but not a list, which only has a
    // length. The bytes case gives its length explicitly because a plain literal would end at the
    // zero byte.
    const Case cases[] = {
        {"x + 5", PyReturnType::Integer, "10"},
        {"x + 5", PyReturnType::Float, "10"},  // no fraction for a whole number
        {"x > 3", PyReturnType::Bool, "true"},
        {"str(x)", PyReturnType::String, "5"},
        {"1 / 3", PyReturnType::Float, "0.3333333333"},
        {"-2**31", PyReturnType::Integer, "-2147483648"},
        {"2**31 - 1", PyReturnType::Integer, "2147483647"},
        {"True", PyReturnType::Integer, "1"},
        {"np.int64(7)", PyReturnType::Integer, "7"},
        {"3", PyReturnType::Float, "3"},
        {"1e300 * 1e300", PyReturnType::Float, "inf"},
        {"np.float32(0.1)", PyReturnType::Float, "0.1000000015"},
        {"None", PyReturnType::Bool, "false"},
        {"0", PyReturnType::Bool, "false"},
        {"np.float64(2.0)", PyReturnType::Bool, "true"},
        {"np.bool_(True)", PyReturnType::Bool, "true"},
        {"b'a\\x00b'", PyReturnType::String, std::string("a\0b", 3)},
        {"'\\u00e9'", PyReturnType::String, "\xc3\xa9"},  // UTF-8
        {"2.5", PyReturnType::Integer, kCastError},
        {"2**31", PyReturnType::Integer, kCastError},
        {"-2**31 - 1", PyReturnType::Integer, kCastError},
        {"'7'", PyReturnType::Integer, kCastError},
        {"5", PyReturnType::String, kCastError},
        {"'x'", PyReturnType::Float, kCastError},
        {"[]", PyReturnType::Bool, kCastError},
        {"'\\ud800'", PyReturnType::String, kCastError},  // no UTF-8 form
    };
    for (const Case& c : cases) {
        std::string answer;
        // When PyEval throws, answer stays empty and the error text is compared instead, so one
        // column of the table serves for both outcomes.
        const std::string error = ErrorText([&] { answer = PyEval(c.code, c.kind); });
        EXPECT_EQ(error == korv_test::kNoError ? answer : error, c.answer) << c.code;
    }
}

TEST(PythonStart, PythonErrorsAreTheAnswersAndTheInterpreterGoesOn) {
    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"1 / 0", "ZeroDivisionError: division by zero\n\nAt:\n  <string>(2): <module>\n"},
        {"undefined_name", "NameError: name 'undefined_name' is not defined\n\nAt:\n  <string>(2): <module>\n"},
        {"import no_such_module", "ModuleNotFoundError: No module named 'no_such_module'\n\nAt:\n  <string>(2): <module>\n"},
        {"raise ValueError('own')", "ValueError: own\n\nAt:\n  <string>(2): <module>\n"},
        {"def f(:", "SyntaxError: invalid syntax (<string>, line 2)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorText([&] { PyExec(c.code); }), c.error) << c.code;
    // What ran before the exception stays done.
    EXPECT_EQ(ErrorText([] { PyExec("before = 1\nraise KeyError('k')"); }), "KeyError: 'k'\n\nAt:\n  <string>(3): <module>\n");
    EXPECT_EQ(PyEval("before", PyReturnType::Integer), "1");
    // Texts that are no UTF-8 never become Python texts, and leave no error pending.
    const std::string notUtf8 = "x = '\xff'";
    EXPECT_EQ(ErrorText([&] { PyExec(notUtf8); }), "Could not allocate string object!");
    EXPECT_EQ(ErrorText([&] { PyEval(notUtf8, PyReturnType::None); }), "Could not allocate string object!");
    EXPECT_EQ(ErrorText([] { PyCWD("/tmp/\xfe"); }), "Could not allocate string object!");
    // The name fails as a text first; otherwise the error would say that the file could not be
    // opened.
    EXPECT_EQ(ErrorText([] { PyExecFile("\xfe.py", PyReturnType::None); }), "Could not allocate string object!");
    EXPECT_EQ(PyEval("2 + 2", PyReturnType::Integer), "4");
}

TEST(PythonStart, FilesRunInTheSharedNamespace) {
    korv_test::TempFolder folder;
    // The temporary stream closes at the end of the statement, so the script is completely on disk
    // before it is run. The counter starts from 0 when runs is not yet defined, so the first run
    // sets 1.
    std::ofstream(folder.File("script.py")) << "runs = globals().get('runs', 0) + 1\nfrom_file = 'yes'\n";
    EXPECT_EQ(PyExecFile(folder.File("script.py"), PyReturnType::Bool), "false");  // the run's value is None
    EXPECT_EQ(PyExecFile(folder.File("script.py"), PyReturnType::None), "");
    // None has a Bool and a None form but no Integer or String form, so these two calls throw
    // after the script has finished.
    EXPECT_EQ(ErrorText([&] { PyExecFile(folder.File("script.py"), PyReturnType::Integer); }), kCastError);
    EXPECT_EQ(ErrorText([&] { PyExecFile(folder.File("script.py"), PyReturnType::String); }), kCastError);
    EXPECT_EQ(PyEval("runs", PyReturnType::Integer), "4");  // every run ran before its conversion
    EXPECT_EQ(Py("from_file"), "yes");
    EXPECT_EQ(ErrorText([&] { PyExecFile(folder.File("none.py"), PyReturnType::None); }),
              "File \"" + folder.File("none.py") + "\" could not be opened!");
}

TEST(PythonStart, TheWorkingDirectoryMovesEveryLaterRelativeName) {
    // The working directory belongs to the whole process, so it is kept here and put back at the
    // end, before the temporary folder goes away.
    const std::string start = std::filesystem::current_path();
    korv_test::TempFolder folder;
    const std::string quoted = folder.File("it's");
    // On Linux a backslash is an ordinary character, so this is one folder named a\b and not b
    // inside a.
    const std::string slashed = folder.File("a\\b");
    std::filesystem::create_directory(quoted);
    std::filesystem::create_directory(slashed);
    std::ofstream(quoted + "/rel.py") << "rel = 'found'\n";

    // The path goes to Python as a text: a quote in it is no syntax error.
    PyCWD(quoted);
    EXPECT_EQ(PyPWD(), quoted);
    EXPECT_EQ(std::filesystem::current_path(), quoted);  // the whole process moved
    EXPECT_EQ(PyExecFile("rel.py", PyReturnType::None), "");
    EXPECT_EQ(Py("rel"), "found");

    // The workspace is created after the move, and a relative name in one of its commands lands in
    // the new folder too.
    auto ws = korv_py_test::Workspace();
    EXPECT_EQ(Answer(*ws, "create b ByteImage 2 3"), "");
    EXPECT_EQ(Answer(*ws, "writenumpy b written.npy"), "");
    EXPECT_TRUE(std::filesystem::exists(quoted + "/written.npy"));

    PyCWD(slashed);
    EXPECT_EQ(PyPWD(), folder.File("ab"));  // every backslash removed
    EXPECT_EQ(ErrorText([] { PyCWD("/no/such/folder"); }),
              "FileNotFoundError: [Errno 2] No such file or directory: '/no/such/folder'");
    // Unlike pyexec, pycwd keeps the quotes as part of the name, so the existing /tmp is not
    // found.
    EXPECT_EQ(Answer(*ws, "pycwd \"/tmp\""), "FileNotFoundError: [Errno 2] No such file or directory: '\"/tmp\"'");
    // Both failed changes left the process where it was. The real name still has its backslash;
    // only the text from PyPWD lacks it.
    EXPECT_EQ(std::filesystem::current_path(), slashed);
    PyCWD(start);
}

TEST(PythonStart, TheCommandsReadTheirCodeWordByWord) {
    auto ws = korv_py_test::Workspace();
    // Python evaluates the right side first, so saved receives the old stream before sys.stdout is
    // replaced. What the requests print can then be compared as text.
    PyExec("import io\ncaught = io.StringIO()\nsys.stdout, saved = caught, sys.stdout");
    struct Case {
        const char* request;
        const char* answer;
    };
    // The order matters: y = 1 comes before z = y + 1, which comes before the request that reads z
    // as 2. Type names are case-sensitive, so "integer" is refused. A missing type and a missing
    // code give different errors.
    const Case cases[] = {
        {"pyeval Integer 1 + 2", "3"},
        {"pyeval Integer   1\t+    2  ", "3"},
        {"pyexec print('a  b')", ""},                   // blanks inside the text become one
        {"pyexec \"y = 1\"", ""},                       // quotes around the whole code go
        {"pyexec \"\"", ""},                            // two quotes alone stay: an empty text
        {"pyeval None \"z = y + 1\"", ""},
        {"pyeval Integer z", "2"},
        {"pyeval Bool x > 3", "true"},
        {"pyeval integer 1", "[StrToEnum] illegal value for parameter, value = integer"},
        {"pyeval", "[StrToEnum] empty string not allowed as value for parameter"},
        {"pyeval Float", "[PyEval] input error"},
        {"pyexec", "[PyExec] input error"},
        {"pyexecfile Bool", "[PyExecFile] input error"},
        {"pycwd", "[PyCWD] input error"},
        {"pystop", "[PyStop] PyStop not yet implemented intepreter already active"},
        {"pystart \"C:\\Python36\"", "[PyStart] Python intepreter already active"},
    };
    for (const Case& c : cases) EXPECT_EQ(Answer(*ws, c.request), c.answer) << c.request;
    // Later output must reach the real stream again. The buffer holds just the one printed line,
    // with the newline that print adds.
    PyExec("sys.stdout = saved");
    EXPECT_EQ(Py("caught.getvalue()"), "a b\n");

    // A script variable goes into the code before the handler sees it; an assignment target
    // takes the answer.
    ws->SetVar("n", "6");
    EXPECT_EQ(Answer(*ws, "pyeval Integer $n * 7"), "42");
    // The answer is both returned and stored: 1 / 4 gives 0.25 in each place.
    EXPECT_EQ(Answer(*ws, "$v = pyeval Float 1 / 4"), "0.25");
    EXPECT_EQ(ws->GetVar("v"), "0.25");
    // The file name of pyexecfile is expanded once more.
    korv_test::TempFolder folder;
    std::ofstream(folder.File("f.py")) << "ran_f = True\n";
    ws->SetVar("inner", folder.File("f.py"));
    // The request turns $outer into the text $inner, and the second expansion turns that into the
    // path of f.py.
    ws->SetVar("outer", "$inner");
    // "false" is the converted None of a finished run, not a failure; ran_f shows that the script
    // ran.
    EXPECT_EQ(Answer(*ws, "pyexecfile Bool $outer"), "false");
    EXPECT_EQ(PyEval("ran_f", PyReturnType::Bool), "true");
}

}  // namespace
