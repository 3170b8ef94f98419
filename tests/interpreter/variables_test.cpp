/*
 * These tests fix the rules of the interpreter's variable store, in which a variable is an array
 * of strings and a plain name stands for element 0. Values go in through the setters and are read
 * back through the getters, the listing or text expansion. Each test builds its own interpreter,
 * so no variables pass from one test to the next, but within a test later checks often rely on
 * what earlier calls stored. Failures are compared by their full text, which makes the wording and
 * the method named in brackets part of the contract.
 */
#include <gtest/gtest.h>

#include <functional>

#include "interpreter/cmd_interpreter.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

using korv_test::ErrorOf;
using Strings = std::vector<std::string>;

// Returns the elements by value, so that a whole array can be compared in one expectation. An
// unknown name raises the error of GetArray.
Strings ArrayOf(const CmdInterpreter& interpreter, const std::string& name) {
    Strings out;
    interpreter.GetArray(name, out);
    return out;
}

TEST(Variables, ElementsAndIndexedReferences) {
    CmdInterpreter vars;
    vars.SetVar("x", "5");
    EXPECT_EQ(vars.GetSizeArray("x"), 1);
    EXPECT_EQ(vars.GetVar("x"), "5");
    // A single value is an array of size 1, so index 0 reaches the same element as the plain name.
    EXPECT_EQ(vars.GetVar("x[0]"), "5");
    EXPECT_EQ(ErrorOf<std::exception>([&] { vars.GetVar("x[1]"); }),
              "[CmdInterpreter::GetArrayVar] array index out of bound var name=x, index=1");

    // Writing past the end creates the array and pads it: index 3 gives four elements, the first
    // three empty.
    vars.SetVar("a[3]", "v");
    EXPECT_EQ(ArrayOf(vars, "a"), (Strings{"", "", "", "v"}));
    vars.SetVar("a", "first");  // a plain name sets element 0 only
    EXPECT_EQ(ArrayOf(vars, "a"), (Strings{"first", "", "", "v"}));

    vars.SetVar("i", "2");
    // Element 2 is still the empty padding made by the write to a[3].
    EXPECT_EQ(vars.GetVar("a[$i]"), "");
    EXPECT_EQ(vars.GetVar("a[$i + 1]"), "");  // the index is expanded, not evaluated: element 2
    // The index is expanded on the writing side too, so this sets a[2].
    vars.SetVar("a[$i]", "two");
    EXPECT_EQ(vars.GetVar("a[2]"), "two");
}

// "a[$a[$ ... a[$0] ... ]]": `levels` indices, each holding the next reference.
std::string NestedReference(int levels) {
    std::string reference = "0";
    // Wraps from the inside out: one level gives "a[$0]", two give "a[$a[$0]]".
    for (int i = 0; i < levels; ++i) reference = "a[$" + reference + "]";
    return reference;
}

// Substituting an index can need another substitution inside it, so the depth has a limit: 10
// levels pass and 11 are refused.
TEST(Variables, IndexNestingIsBounded) {
    CmdInterpreter vars;
    // Both a[0] and the variable named "0" hold "0", so each level yields the index for the one
    // around it and any permitted depth ends in "0".
    vars.SetVar("a", "0");
    vars.SetVar("0", "0");
    EXPECT_EQ(vars.GetVar(NestedReference(10)), "0");
    EXPECT_EQ(ErrorOf<std::exception>([&] { vars.GetVar(NestedReference(11)); }),
              "[CmdInterpreter::SubstituteVars] indices nested too deeply");
    EXPECT_EQ(vars.GetVar(NestedReference(10)), "0");  // the count came back after the failure
}

// The table runs against one store in which only x exists; y and z are used as names that must
// stay unknown. The text names the method that raised the error, not always the one called:
// VarToArray with an empty destination reports SetArrayVar.
TEST(Variables, Errors) {
    CmdInterpreter vars;
    vars.SetVar("x", "1");
    const struct {
        // The calls hold the store by reference, so they all act on the same one, in table order.
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { vars.GetVar("q[2]"); }, "[CmdInterpreter::GetVar] unknown var name: q[2]"},
        {[&] { vars.GetVar(""); }, "[CmdInterpreter::GetVar] name of variable is empty string "},
        {[&] { vars.SetVar("", "v"); }, "[CmdInterpreter::SetVar] var name is empty string "},
        {[&] { vars.GetVar("x]"); }, "[CmdInterpreter::SubstituteVars] no matching [ found"},
        {[&] { vars.GetVar("x[a]"); }, "[StrToInt] illegal int: a"},
        {[&] { vars.SetArrayVar("", 0, "v"); }, "[CmdInterpreter::SetArrayVar] var name is empty string "},
        {[&] { vars.SetArrayVar("y", -1, "v"); }, "[CmdInterpreter::SetArrayVar] index of array should be >= 0"},
        {[&] { vars.SetArrayVar("y", 1000001, "v"); },
         "[CmdInterpreter::SetArrayVar] index too big, insane size for array"},
        {[&] { vars.GetArrayVar("y", 0); }, "[CmdInterpreter::GetArrayVar] unknown var name: y"},
        {[&] { vars.GetArrayVar("x", -1); }, "[CmdInterpreter::GetArrayVar] array index out of bound var name=x, index=-1"},
        {[&] { vars.SetSizeArray("y", -1); }, "[CmdInterpreter::SetSizeArray] size < 0 or insane size for array: y"},
        {[&] { vars.SetSizeArray("y", 1000001); },
         "[CmdInterpreter::SetSizeArray] size < 0 or insane size for array: y"},
        {[&] { vars.SetSizeArray("", 1); }, "[CmdInterpreter::SetSizeArray] var name is empty string "},
        {[&] { vars.GetSizeArray("y"); }, "[CmdInterpreter::GetSizeArray] unknown var name: y"},
        {[&] { Strings s; vars.GetArray("", s); }, "[CmdInterpreter::GetArray] name of variable is empty string "},
        {[&] { Strings s; vars.GetArray("y", s); }, "[CmdInterpreter::GetArray] unknown var name: y"},
        {[&] { vars.SetArray("", {}); }, "[CmdInterpreter::SetArray] var name is empty string "},
        {[&] { vars.GetArrayStr("y"); }, "[CmdInterpreter::GetArrayStr] unknown var name: y"},
        {[&] { vars.CopyVar("y", ""); }, "[CmdInterpreter::CopyVar] dest name is empty string "},
        {[&] { vars.CopyVar("y", "z"); }, "[CmdInterpreter::CopyVar] unknown var name: y"},
        {[&] { vars.ArrayToVar("y", "z"); }, "[CmdInterpreter::ArrayToVar] unknown var name: y"},
        {[&] { vars.VarToArray("x", ""); }, "[CmdInterpreter::SetArrayVar] var name is empty string "},
        {[&] { vars.VarToArray("y", "z"); }, "[CmdInterpreter::GetVar] unknown var name: y"},
        {[&] { vars.IsVar(""); }, "[CmdInterpreter::IsVar] name of variable is empty string "},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf<std::exception>(c.call), c.text);
    // A refused write must not leave an empty variable behind, and a copy from an unknown source
    // must not create its destination.
    EXPECT_FALSE(vars.IsVar("y"));
    EXPECT_FALSE(vars.IsVar("z"));
    EXPECT_EQ(ArrayOf(vars, "x"), (Strings{"1"}));  // failed operations left the store alone
}

TEST(Variables, ArrayLimits) {
    CmdInterpreter vars;
    // The highest permitted index is 1000000, which makes 1000001 elements; the error table above
    // shows the next index being refused.
    vars.SetArrayVar("big", 1000000, "last");
    EXPECT_EQ(vars.GetSizeArray("big"), 1000001);
    // Shrinking keeps the leading elements, here two empty ones, and drops "last".
    vars.SetSizeArray("big", 2);
    EXPECT_EQ(ArrayOf(vars, "big"), (Strings{"", ""}));
    // A size of 0 still creates the variable: its size can be read, whereas an unknown name would
    // raise an error.
    vars.SetSizeArray("none", 0);
    EXPECT_EQ(vars.GetSizeArray("none"), 0);
}

TEST(Variables, ExpandVars) {
    CmdInterpreter vars;
    vars.SetVar("x", "1");
    // No variable y exists, so the dollar sign is part of this name. In "$$y" the first sign
    // starts the reference and the rest, "$y", is the name looked up.
    vars.SetVar("$y", "dollar");
    vars.SetArray("list", {"a", "b", "c"});
    vars.SetVar("ref", "$x");
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"a $x, b", "a 1, b"},
        {"($x)", "(1)"},
        {"&$x", "&$x"},
        {"f &$x[2] $x", "f &$x[2] 1"},
        {"$list[2]", "c"},
        {"$$y", "dollar"},
        {"$ref", "$x"},  // inserted values are not scanned again
        {"$x\n", "1\n"},
        {"no dollar", "no dollar"},
    };
    // A reference after "&" is left as it stands, index included, while a plain one later in the
    // same text is still replaced. A comma, a closing parenthesis and a newline end a name.
    for (const auto& c : cases) EXPECT_EQ(vars.ExpandVars(c.text), c.expanded) << c.text;
    // A sign at the end of the text is a reference with an empty name, not a literal character.
    EXPECT_EQ(ErrorOf<std::exception>([&] { vars.ExpandVars("cost $"); }), "[CmdInterpreter::GetVar] name of variable is empty string ");
    // An operator without blanks does not end a name, so the whole of "x+1" is looked up.
    EXPECT_EQ(ErrorOf<std::exception>([&] { vars.ExpandVars("$x+1"); }), "[CmdInterpreter::GetVar] unknown var name: x+1");
}

// The text form is the element count on a line of its own, then one line for each element.
// SetArrayStr reads back what GetArrayStr writes.
TEST(Variables, ArrayTextForm) {
    CmdInterpreter vars;
    vars.SetArray("v", {"a", "b"});
    const std::string text = vars.GetArrayStr("v");
    EXPECT_EQ(text, "2\na\nb\n");
    vars.SetArrayStr("w", text);
    EXPECT_EQ(ArrayOf(vars, "w"), (Strings{"a", "b"}));

    vars.SetArray("e", {});
    EXPECT_EQ(vars.GetArrayStr("e"), "0\n");
    // The array w held two elements until now; a count of 0 must empty it rather than leave it
    // alone.
    vars.SetArrayStr("w", "0\n");
    EXPECT_EQ(vars.GetSizeArray("w"), 0);

    // The count promises three elements but only two lines follow. This error comes after storing
    // has begun, so unlike the refusals below it leaves a changed variable.
    EXPECT_EQ(ErrorOf<std::exception>([&] { vars.SetArrayStr("m", "3\nx\ny\n"); }),
              "[CmdInterpreter::SetArrayStr] number of elements does not match size");
    EXPECT_EQ(ArrayOf(vars, "m"), (Strings{"x", "y", ""}));  // resized first, two elements read

    // The count is recognised by the newline that ends it, so a bare "2" has no size field.
    EXPECT_EQ(ErrorOf<std::exception>([&] { vars.SetArrayStr("n", "2"); }), "[CmdInterpreter::SetArrayStr] can not find size field");
    EXPECT_EQ(ErrorOf<std::exception>([&] { vars.SetArrayStr("", "0\n"); }), "[CmdInterpreter::SetArrayStr] var name is empty string ");
    EXPECT_EQ(ErrorOf<std::exception>([&] { vars.SetArrayStr("n", "x\n"); }), "[StrToInt] illegal int: x");
    // A count that no text could fill is refused before anything is allocated or stored.
    EXPECT_EQ(ErrorOf<std::exception>([&] { vars.SetArrayStr("n", "-1\n"); }),
              "[CmdInterpreter::SetArrayStr] size < 0 or insane size for array: n");
    EXPECT_EQ(ErrorOf<std::exception>([&] { vars.SetArrayStr("n", "2000000000\na\n"); }),
              "[CmdInterpreter::SetArrayStr] size < 0 or insane size for array: n");
    // None of the refused texts for n, whether without a newline, not a number, negative or too
    // large, created the variable.
    EXPECT_FALSE(vars.IsVar("n"));
}

TEST(Variables, WordsArraysAndCopies) {
    CmdInterpreter vars;
    // Leading, trailing and repeated blanks and the tab only separate words, so they add no empty
    // elements.
    vars.SetVar("colours", "  red green\tblue ");
    EXPECT_EQ(vars.VarToArray("colours", "c"), 3);
    EXPECT_EQ(ArrayOf(vars, "c"), (Strings{"red", "green", "blue"}));
    vars.SetVar("blank", "   ");
    vars.SetArray("b", {"old", "old"});
    // A text of blanks alone counts as one empty word, not as none. The old second element must go
    // as well, so the destination is replaced and not just overwritten from the front.
    EXPECT_EQ(vars.VarToArray("blank", "b"), 1);
    EXPECT_EQ(ArrayOf(vars, "b"), (Strings{""}));

    // The destination may be an indexed reference; the elements are joined with one blank between
    // them.
    vars.ArrayToVar("c", "joined[1]");
    EXPECT_EQ(vars.GetVar("joined[1]"), "red green blue");
    vars.SetArray("e", {});
    vars.ArrayToVar("e", "joined");
    EXPECT_EQ(vars.GetVar("joined"), "");

    vars.CopyVar("c", "d");
    EXPECT_EQ(ArrayOf(vars, "d"), (Strings{"red", "green", "blue"}));
    // Copying a variable onto itself must keep its elements, which clearing the destination before
    // reading the source would lose.
    vars.CopyVar("d", "d");
    EXPECT_EQ(vars.GetSizeArray("d"), 3);
}

TEST(Variables, ListingAndRemoval) {
    CmdInterpreter vars;
    vars.SetArray("v", {"1", "2", "3"});
    vars.SetVar("a", "x y");
    vars.SetArray("e", {});
    vars.SetVar("B", "upper first");
    // Names are listed with capitals before small letters. A single element is shown as its value,
    // an empty array by a marker and a longer one by its size.
    EXPECT_EQ(vars.ListAllVars(), "B = upper first\na = x y\ne = <empty array>\nv = array(3)  <1..3>\n");

    // Only whole variables count as names here, although v does have an element 0.
    EXPECT_FALSE(vars.IsVar("v[0]"));
    // Removing an unknown name is silently accepted; an exception here would fail the test.
    vars.RemoveVar("nosuch");
    vars.RemoveVar("v");
    EXPECT_FALSE(vars.IsVar("v"));
    vars.RemoveAllVars();
    EXPECT_EQ(vars.ListAllVars(), "");
}

}  // namespace
