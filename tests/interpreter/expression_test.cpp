// The expression table itself lives in the transcripts; here the error classes and the operand
// rules that need variables set up from code.

#include <gtest/gtest.h>

#include "interpreter/cmd_interpreter.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

using korv_test::ErrorOf;

// Text that breaks the grammar inside an expression and a zero divisor raise the interpreter's own
// class, so callers that catch only that class still miss the leading operator below.
TEST(Expression, ErrorClasses) {
    CmdInterpreter interpreter;
    EXPECT_THROW(interpreter.EvalExpression("+ 1"), QZ_Util::Error);  // the one non-interpreter error
    EXPECT_THROW(interpreter.EvalExpression("1 2 +  3"), CmdInterpreter::Error);
    // An unclosed parenthesis and one that was never opened are both errors.
    EXPECT_THROW(interpreter.EvalExpression("( 1"), CmdInterpreter::Error);
    EXPECT_THROW(interpreter.EvalExpression("1 )"), CmdInterpreter::Error);
    EXPECT_THROW(interpreter.EvalExpression("7 div 0"), CmdInterpreter::Error);
}

TEST(Expression, OperandsAreExpandedWhenUsed) {
    CmdInterpreter interpreter;
    // The value is a lone dollar sign, so joining it with "e" builds the text "$e", a reference
    // that stands nowhere in the expression itself.
    interpreter.SetVar("dollar", "$");
    interpreter.SetVar("e", "E");
    interpreter.SetVar("n", "4");
    // A result holding "$" is substituted anew when it is used or becomes the value.
    EXPECT_EQ(interpreter.EvalExpression("$dollar . e"), "E");
    // The first join gives "$e", which is expanded to "E" when it becomes the left operand of the
    // second join, hence "Ef".
    EXPECT_EQ(interpreter.EvalExpression("$dollar . e . f"), "Ef");
    EXPECT_EQ(interpreter.EvalExpression("$n * $n"), "16");
    EXPECT_EQ(interpreter.EvalExpression("$n $n"), "4 4");
    // After "true" the right side decides the result, so it is expanded and the unknown name is
    // reported.
    EXPECT_EQ(ErrorOf<std::exception>([&] { interpreter.EvalExpression("true and $nosuch"); }),
              "[CmdInterpreter::GetVar] unknown var name: nosuch");
    // Here the left side settles the result, so the right operand must not be looked up at all.
    EXPECT_EQ(interpreter.EvalExpression("false and $nosuch"), "false");
    EXPECT_EQ(interpreter.EvalExpression("true or $nosuch"), "true");
    EXPECT_FALSE(interpreter.IsVar("nosuch"));
}

// The quotient of -2147483648 and -1 is 2147483648, one more than a 32-bit int holds. C++ leaves
// both / and % undefined for that pair, so each needs a check before the operation, as a zero
// divisor does.
TEST(Expression, IntegerDivisionNeverTraps) {
    CmdInterpreter interpreter;
    const struct {
        const char* expression;
        const char* error;
    } cases[] = {
        {"7 div 0", "[CmdInterpreter::EvalExpression] div by zero"},
        {"7 mod 0", "[CmdInterpreter::EvalExpression] mod by zero"},
        {"-2147483648 div -1", "[CmdInterpreter::EvalExpression] integer overflow in div"},
        {"-2147483648 mod -1", "[CmdInterpreter::EvalExpression] integer overflow in mod"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf<std::exception>([&] { interpreter.EvalExpression(c.expression); }), c.error);
    // The overflow check must look at both operands: either extreme value alone is an ordinary
    // case.
    EXPECT_EQ(interpreter.EvalExpression("-2147483648 div 1"), "-2147483648");
    EXPECT_EQ(interpreter.EvalExpression("2147483647 mod -1"), "0");
}

}  // namespace
