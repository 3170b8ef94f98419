// The .npy format layer: byte-exact headers, the header parser's pieces and errors, the typed
// reader and writer, and files written and read by Debian's NumPy.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "python/npy/npy_format.h"
#include "tests/support/error_text.h"
#include "tests/support/numpy_oracle.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::RunNumPy;
using Shape = std::vector<std::uint32_t>;

// Binary mode keeps the bytes as they lie in the file. A file that cannot be opened gives an empty
// string.
std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The stream is a temporary, so the file is flushed and closed before the next statement reads it.
// Opening truncates, which lets the tests write one name over and over.
void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A file of format version major.minor with this header text (its newline included) and data.
std::string NpyBytes(int major, int minor, const std::string& header, const std::string& data = "") {
    // A hex escape runs on for as long as hex digits follow; it ends here because N is not one.
    std::string bytes = "\x93NUMPY";
    bytes += static_cast<char>(major);
    bytes += static_cast<char>(minor);
    // Any major version but 1 gets the four-byte length field, the made-up 3.0 of the error cases
    // included.
    const int lengthBytes = major == 1 ? 2 : 4;
    // Lowest byte first: a header of 70 bytes gives 46 00 in hex. The shift binds tighter than the
    // mask, so each pass takes one byte.
    for (int i = 0; i < lengthBytes; ++i) bytes += static_cast<char>(header.size() >> (8 * i) & 0xFF);
    return bytes + header + data;
}

// The parts are pasted in unchecked, so a case can pass a malformed shape or boolean. No padding
// is worked out either: the reader has to accept headers that do not end on a 16-byte boundary.
std::string Header(const std::string& typestring, const std::string& shape, const std::string& fortran = "False") {
    return "{'descr': '" + typestring + "', 'fortran_order': " + fortran + ", 'shape': " + shape + ", }   \n";
}

class NpyFormat : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so no test sees another's files.
    korv_test::TempFolder folder;
    std::string File(const std::string& name) const { return folder.File(name); }
};

TEST_F(NpyFormat, WrittenHeadersAreByteExact) {
    std::ostringstream u1;
    WriteNpyHeader(u1, "|u1", false, Shape{480, 640});
    const std::string dict = "{'descr': '|u1', 'fortran_order': False, 'shape': (480, 640), }";
    EXPECT_EQ(dict.size(), 63u);
    EXPECT_EQ(NpyHeaderDict("|u1", false, Shape{480, 640}), dict);
    // 74 bytes up to the newline, 6 blanks of padding, header length 70, data from offset 80.
    EXPECT_EQ(u1.str(), std::string("\x93NUMPY\x01\x00\x46\x00", 10) + dict + std::string(6, ' ') + "\n");
    EXPECT_EQ(u1.str().size(), 80u);

    std::ostringstream i2;
    WriteNpyHeader(i2, "<i2", false, Shape{5});
    const std::string dict5 = "{'descr': '<i2', 'fortran_order': False, 'shape': (5,), }";
    EXPECT_EQ(dict5.size(), 57u);
    // The sum is 10 + 57 + 1 = 68 bytes, and 12 blanks bring it to 80, so the length field is
    // again 70 (46 hex). The explicit 10 in the string constructor is needed because the prefix
    // contains zero bytes, at which a plain C string would end.
    EXPECT_EQ(i2.str(), std::string("\x93NUMPY\x01\x00\x46\x00", 10) + dict5 + std::string(12, ' ') + "\n");

    struct Case {
        Shape shape;
        std::string tuple;
    };
    // One extent keeps the comma that makes it a tuple in Python. No extents give empty text
    // rather than "()", which is why the dictionary below has nothing between "'shape': " and the
    // comma.
    const Case tuples[] = {{{}, ""}, {{7}, "(7,)"}, {{3, 4}, "(3, 4)"}, {{2, 3, 4}, "(2, 3, 4)"}};
    for (const Case& c : tuples) EXPECT_EQ(NpyShapeTuple(c.shape), c.tuple);
    EXPECT_EQ(NpyHeaderDict("<f8", true, Shape{}), "{'descr': '<f8', 'fortran_order': True, 'shape': , }");
}

TEST_F(NpyFormat, PaddingIsOneToSixteenBlanksUpToA16ByteBoundary) {
    // Two extents of 1 to 10 digits give 19 dictionary lengths in a row: every remainder by 16,
    // and 16 blanks where the length up to the newline is a multiple of 16 already.
    std::vector<bool> padSeen(17, false);
    // The loops leave by the break at 1000000000, before a multiplication by ten that would no
    // longer fit in 32 bits.
    for (std::uint32_t a = 1; a <= 1000000000u; a *= 10) {
        for (std::uint32_t b = 1; b <= 1000000000u; b *= 10) {
            const Shape shape{a, b};
            std::ostringstream out;
            WriteNpyHeader(out, "<f4", false, shape);
            const std::size_t dict = NpyHeaderDict("<f4", false, shape).size();
            // The 11 is the ten bytes ahead of the dictionary plus the closing newline.
            const std::size_t pad = out.str().size() - dict - 11;
            EXPECT_EQ(out.str().size() % 16, 0u);
            // A dictionary of 63 bytes gives 74, remainder 10 and so 6 blanks; one of 53 gives 64,
            // remainder 0 and so a full 16.
            EXPECT_EQ(pad, 16 - (dict + 11) % 16);
            ASSERT_TRUE(pad >= 1 && pad <= 16) << pad;
            padSeen[pad] = true;
            if (b == 1000000000u) break;
        }
        if (a == 1000000000u) break;
    }
    // Slot 0 stays unused, as a header has at least one blank.
    for (std::size_t pad = 1; pad <= 16; ++pad) EXPECT_TRUE(padSeen[pad]) << pad;
}

TEST_F(NpyFormat, AHeaderReaching65025BytesIsVersion2) {
    // n extents of 1 give a tuple of 3n characters; k of them written as 10 add k more.
    const std::size_t base = NpyHeaderDict("<i2", false, Shape{}).size();
    // The base is 53 characters, so a dictionary of 65013 leaves 64960 for the tuple: 21653
    // extents, the first of them written as 10. For 65014 the first two are 10.
    auto shapeOfDict = [&](std::size_t size) {
        const std::size_t n = (size - base) / 3, k = (size - base) % 3;
        Shape shape(n, 1);
        for (std::size_t i = 0; i < k; ++i) shape[i] = 10;
        return shape;
    };
    // D + 11 = 65024 keeps version 1.0; 65025 takes version 2.0 and its 4-byte length field.
    for (const std::size_t dictSize : {65013u, 65014u}) {
        const Shape shape = shapeOfDict(dictSize);
        // Checks the construction itself, since a length off by one would test the wrong side of
        // the limit.
        ASSERT_EQ(NpyHeaderDict("<i2", false, shape).size(), dictSize);
        std::ostringstream out;
        WriteNpyHeader(out, "<i2", false, shape);
        const std::string bytes = out.str();
        const bool version2 = dictSize + 11 >= 65025;
        EXPECT_EQ(bytes[6], version2 ? 2 : 1) << dictSize;
        // Magic text, version, length field and newline take 6 + 2 + 2 + 1 = 11 bytes, or 13 with
        // the four-byte field.
        const std::size_t used = dictSize + (version2 ? 13 : 11);
        // Both files come to 65040 bytes: 65024 is already a multiple of 16 and gets 16 blanks,
        // while 65027 gets 13.
        EXPECT_EQ(bytes.size(), used + 16 - used % 16);
        // The casts keep bytes of 128 and more from turning negative where char is signed. Three
        // bytes are enough for the longer field, as these lengths stay far below 2^24.
        const std::size_t field = version2 ? static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8 |
                                                 static_cast<unsigned char>(bytes[10]) << 16
                                           : static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
        // The field counts what follows it, padding and newline included: 65030 for version 1.0
        // and 65028 for version 2.0.
        EXPECT_EQ(field, bytes.size() - (version2 ? 12 : 10));
        // Read back by our reader, through either length field.
        std::istringstream in(bytes);
        const NpyHeader header = ParseNpyHeader(ReadNpyHeader(in));
        EXPECT_EQ(header.typestring, "<i2");
        EXPECT_EQ(header.shape, shape);
    }
}

TEST_F(NpyFormat, TheParserPieces) {
    struct TrimCase {
        const char* text;
        const char* trimmed;
    };
    // Only blanks and tabs at the two ends go. A newline stops the trimming, so "\n a\n" comes
    // back unchanged.
    for (const TrimCase& c : {TrimCase{" \t a b \t", "a b"}, TrimCase{"\n a\n", "\n a\n"}, TrimCase{" \t ", ""},
                              TrimCase{"", ""}, TrimCase{"x", "x"}}) {
        EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << c.text;
    }

    struct TupleCase {
        const char* text;
        std::vector<std::string> pieces;
    };
    // Pieces are returned untrimmed. A comma right before the closing bracket adds no piece, but
    // with a blank between them that blank is a piece, which later fails as a number.
    for (const TupleCase& c : {TupleCase{"(3,)", {"3"}}, TupleCase{"(3, 4)", {"3", " 4"}}, TupleCase{"()", {}},
                               TupleCase{"(3,,4)", {"3", "", "4"}}, TupleCase{" \t(1) ", {"1"}},
                               TupleCase{"(3, )", {"3", " "}}, TupleCase{"(,)", {""}}}) {
        EXPECT_EQ(ParsePyTuple(c.text), c.pieces) << c.text;
    }
    // Both round brackets must be there, with nothing but blanks or tabs outside them.
    for (const char* bad : {"", "3, 4", "(3, 4", "[3, 4]", "(", ")"}) {
        EXPECT_EQ(ErrorOf<NpyFormatError>([&] { ParsePyTuple(bad); }), "Invalid Python tuple.") << bad;
    }

    struct ExtentCase {
        const char* piece;
        std::uint32_t value;
    };
    // Leading white space, newlines included, is skipped, and reading stops at the first character
    // that is no digit, so trailing letters do no harm.
    for (const ExtentCase& c : {ExtentCase{"12", 12}, ExtentCase{" 12abc", 12}, ExtentCase{"\n\t7", 7},
                                ExtentCase{"0", 0}, ExtentCase{"4294967295", 4294967295u}, ExtentCase{"3L", 3}}) {
        EXPECT_EQ(ParseNpyExtent(c.piece), c.value) << c.piece;
    }
    // Signs are refused here, whereas std::stoul itself would take "+1" and turn "-1" into a huge
    // value.
    for (const char* bad : {"", " ", "x", "-1", "+1", " a1"}) {
        EXPECT_EQ(ErrorOf<std::invalid_argument>([&] { ParseNpyExtent(bad); }), "invalid stoul argument") << bad;
    }
    // The first number is 2^32, one beyond the largest extent. It fits an unsigned long of 64
    // bits, so the limit must be checked for 32 bits separately.
    for (const char* big : {"4294967296", "99999999999999999999999999"}) {
        EXPECT_EQ(ErrorOf<std::out_of_range>([&] { ParseNpyExtent(big); }), "stoul argument out of range") << big;
    }

    // The quotes belong to the text checked. The size may be any run of digits, so '<u123' passes
    // here and is left for the typed reader to turn down.
    for (const char* good : {"'<f8'", "'|u1'", "'>i4'", "'<c16'", "'|i1'", "'<u123'"}) {
        EXPECT_EQ(ErrorOf<NpyFormatError>([&] { CheckTypestring(good); }), korv_test::kNoError) << good;
    }
    // These fail on the kind letter, the byte-order sign, a missing size, a stray blank or a
    // missing quote.
    for (const char* bad : {"'|b1'", "<f8", "'<f8", "'<f'", "'<f8 '", "' <f8'", "'=f8'", "'<fx'", "''", "'<O8'"}) {
        EXPECT_EQ(ErrorOf<NpyFormatError>([&] { CheckTypestring(bad); }), "invalid typestring") << bad;
    }

    // Keys in any order, other blanks; text of no requested key stays in the value before it.
    const auto values = ParsePyDict("{ 'shape' :(3,4) ,'fortran_order':False,\t'descr':  '<f8' , 'x': 1}",
                                    {"descr", "fortran_order", "shape"});
    // A value runs from its key to the next requested key or the closing brace, whatever order the
    // keys stand in. As 'x' was not requested, it ends up in the value of descr.
    EXPECT_EQ(values.at("shape"), "(3,4)");
    EXPECT_EQ(values.at("fortran_order"), "False");
    EXPECT_EQ(values.at("descr"), "'<f8' , 'x': 1");
    EXPECT_EQ(ParsePyDict("{'a'}", {"a"}).at("a"), "");  // no colon: empty value
    EXPECT_EQ(ErrorOf<NpyFormatError>([] { ParsePyDict("{'a': 1}", {"a", "b"}); }), "Missing 'b' key.");
    for (const char* bad : {"", "{", "}", "'a': 1", "{'a': 1"}) {
        EXPECT_EQ(ErrorOf<NpyFormatError>([&] { ParsePyDict(bad, {"a"}); }), "Not a Python dictionary.") << bad;
    }
}

// The text of whatever a header read raises.
std::string ReadError(const std::string& file) {
    // Both the format errors and the number errors derive from std::exception, so one table can
    // hold the texts of either kind.
    try {
        std::ifstream in(file, std::ios::binary);
        ParseNpyHeader(ReadNpyHeader(in));
    } catch (const std::exception& e) {
        return e.what();
    }
    return korv_test::kNoError;
}

TEST_F(NpyFormat, EveryHeaderErrorText) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    const std::string good = Header("<f8", "(3, 4)");
    // The cases follow the order of reading: the first eight bytes, the signature, the version,
    // the length field and text, then the dictionary and its values. Each is sound up to the point
    // it tests; for example, the text file is longer than eight bytes, so it fails on its
    // signature and not on its length. The case without a final newline puts a blank in its place,
    // which keeps the length field true. ParsePyTuple accepts "()", so the empty shape is refused
    // only by the header parser.
    const Case cases[] = {
        {"empty file", "", "io error: failed reading file"},
        {"seven bytes", std::string("\x93NUMPY\x01", 7), "io error: failed reading file"},
        {"a text file", "hello, this is text\n", "this file does not have a valid npy format."},
        {"version 3.0", NpyBytes(3, 0, good), "unsupported file format version"},
        {"version 1.1", NpyBytes(1, 1, good), "unsupported file format version"},
        {"version 2.1", NpyBytes(2, 1, good), "unsupported file format version"},
        {"no final newline", NpyBytes(1, 0, good.substr(0, good.size() - 1) + " "), "invalid header"},
        {"empty header", NpyBytes(1, 0, ""), "invalid header"},
        {"header cut by the file's end", NpyBytes(1, 0, good).substr(0, 40), "invalid header"},
        {"length field cut", std::string("\x93NUMPY\x01\x00\x05", 9), "invalid header"},
        {"no dictionary", NpyBytes(1, 0, "[1, 2]\n"), "Not a Python dictionary."},
        {"no descr", NpyBytes(1, 0, "{'fortran_order': False, 'shape': (3,), }\n"), "Missing 'descr' key."},
        {"no shape", NpyBytes(1, 0, "{'descr': '<f8', 'fortran_order': False, }\n"), "Missing 'shape' key."},
        {"no fortran_order", NpyBytes(1, 0, "{'descr': '<f8', 'shape': (3,), }\n"), "Missing 'fortran_order' key."},
        {"boolean typestring", NpyBytes(1, 0, Header("|b1", "(3,)")), "invalid typestring"},
        {"object typestring", NpyBytes(1, 0, Header("|O", "(3,)")), "invalid typestring"},
        {"lower-case boolean", NpyBytes(1, 0, Header("<f8", "(3,)", "false")), "Invalid python boolan."},
        {"boolean as number", NpyBytes(1, 0, Header("<f8", "(3,)", "0")), "Invalid python boolan."},
        {"empty shape", NpyBytes(1, 0, Header("<f8", "()")), "invalid shape tuple in header"},
        {"blank after the comma", NpyBytes(1, 0, Header("<f8", "(3, )")), "invalid stoul argument"},
        {"negative extent", NpyBytes(1, 0, Header("<f8", "(-3,)")), "invalid stoul argument"},
        {"extent beyond 32 bits", NpyBytes(1, 0, Header("<f8", "(4294967296,)")), "stoul argument out of range"},
        {"extra key after shape", NpyBytes(1, 0, "{'descr': '<f8', 'fortran_order': False, 'shape': (3,), 'x': 1}\n"),
         "Invalid Python tuple."},
        {"shape without brackets", NpyBytes(1, 0, "{'descr': '<f8', 'fortran_order': False, 'shape': 3}\n"),
         "Invalid Python tuple."},
    };
    for (const Case& c : cases) {
        WriteBytes(File("bad.npy"), c.bytes);
        EXPECT_EQ(ReadError(File("bad.npy")), c.error) << c.what;
    }
    // The number errors are no format errors; the rest are.
    WriteBytes(File("n.npy"), NpyBytes(1, 0, Header("<f8", "(3, )")));
    // Naming the class in ErrorOf checks the type of the error as well as its text.
    EXPECT_EQ(ErrorOf<std::invalid_argument>([&] { LoadNpyArray<double>(File("n.npy")); }), "invalid stoul argument");
    WriteBytes(File("v.npy"), NpyBytes(3, 0, good));
    EXPECT_EQ(ErrorOf<NpyFormatError>([&] { LoadNpyArray<double>(File("v.npy")); }),
              "unsupported file format version");
    EXPECT_EQ(ErrorOf<NpyFormatError>([&] { ReadNpyTypestring(File("missing.npy")); }),
              "io error: failed to open a file.");
    EXPECT_EQ(ErrorOf<NpyFormatError>([&] { LoadNpyArray<float>(File("missing.npy")); }),
              "io error: failed to open a file.");
    EXPECT_EQ(ErrorOf<NpyFormatError>([&] { LoadNpyArray<float>(folder.Path()); }),  // a folder reads nothing
              "io error: failed reading file");
}

// Each of the eleven file types is read by all six readers, 66 pairs in all, and only the six
// pairs with equal typestrings may succeed. The others include near misses of the same element
// size, such as <u2 for <i2 and >f8 for <f8.
TEST_F(NpyFormat, TheTypedReaderTakesItsOwnTypestringOnly) {
    struct Case {
        const char* typestring;
        // A plain function pointer is enough because the lambdas capture nothing. They return the
        // element count as text, so a result and an error message can be compared in the same
        // string.
        std::string (*load)(const std::string&);
    };
    const Case readers[] = {
        {"|u1", [](const std::string& f) { return std::to_string(LoadNpyArray<unsigned char>(f).elements.size()); }},
        {"|i1", [](const std::string& f) { return std::to_string(LoadNpyArray<char>(f).elements.size()); }},
        {"<i2", [](const std::string& f) { return std::to_string(LoadNpyArray<short>(f).elements.size()); }},
        {"<i4", [](const std::string& f) { return std::to_string(LoadNpyArray<int>(f).elements.size()); }},
        {"<f4", [](const std::string& f) { return std::to_string(LoadNpyArray<float>(f).elements.size()); }},
        {"<f8", [](const std::string& f) { return std::to_string(LoadNpyArray<double>(f).elements.size()); }},
    };
    const char* fileTypes[] = {"|u1", "|i1", "<i2", "<i4", "<f4", "<f8", ">f8", ">i2", "<c8", "<u2", "|u2"};
    for (const char* fileType : fileTypes) {
        // The widest type here takes 8 bytes, so two elements need 16 at most. With 32 bytes of
        // data, a refusal cannot come from a file that is too short.
        WriteBytes(File("t.npy"), NpyBytes(1, 0, Header(fileType, "(2,)"), std::string(32, '\1')));
        EXPECT_EQ(ReadNpyTypestring(File("t.npy")), fileType);
        for (const Case& reader : readers) {
            const std::string expected = std::string(fileType) == reader.typestring
                                             ? "2"
                                             : "formatting error: typestrings not matching";
            std::string got;
            // Only the format error is caught; another exception would escape and fail the test.
            try {
                got = reader.load(File("t.npy"));
            } catch (const NpyFormatError& e) {
                got = e.what();
            }
            EXPECT_EQ(got, expected) << fileType << " read as " << reader.typestring;
        }
    }
    EXPECT_EQ(NpyTypestring<unsigned char>(), "|u1");
    EXPECT_EQ(NpyTypestring<char>(), "|i1");
    EXPECT_EQ(NpyTypestring<short>(), "<i2");
    EXPECT_EQ(NpyTypestring<int>(), "<i4");
    EXPECT_EQ(NpyTypestring<float>(), "<f4");
    EXPECT_EQ(NpyTypestring<double>(), "<f8");
}

TEST_F(NpyFormat, ACutFileReadsZerosWithinTwiceItsBytes) {
    // 6 elements of int32 need 24 bytes; 12 follow the header: twice that is enough.
    const std::string data = std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00", 12);
    WriteBytes(File("cut.npy"), NpyBytes(1, 0, Header("<i4", "(2, 3)"), data));
    // The missing half of the data is no error: elements 4 to 6 come back as zero.
    const NpyArray<int> array = LoadNpyArray<int>(File("cut.npy"));
    EXPECT_EQ(array.shape, (Shape{2, 3}));
    EXPECT_EQ(array.elements, (std::vector<int>{1, 2, 3, 0, 0, 0}));

    // One byte fewer: a header that asks for more than the file can be.
    WriteBytes(File("short.npy"), NpyBytes(1, 0, Header("<i4", "(2, 3)"), data.substr(0, 11)));
    // Eleven bytes allow 22, less than the 24 needed. The limit counts the data after the header,
    // since twice the whole file would have been ample.
    EXPECT_EQ(ErrorOf<NpyFormatError>([&] { LoadNpyArray<int>(File("short.npy")); }), "shape too large for file");
    // Extents whose product wraps in 32 bits, and in 64.
    for (const char* shape : {"(65536, 65536)", "(4294967295, 4294967295, 4294967295)"}) {
        // 65536 * 65536 is 2^32, which is 0 in 32 bits and would pass for an empty array. The
        // three large extents multiply to 12884901887 once wrapped in 64 bits, so the size has to
        // be checked without relying on the wrapped product.
        WriteBytes(File("huge.npy"), NpyBytes(1, 0, Header("|u1", shape), "x"));
        EXPECT_EQ(ErrorOf<NpyFormatError>([&] { LoadNpyArray<unsigned char>(File("huge.npy")); }),
                  "shape too large for file")
            << shape;
    }
    // A zero extent holds no element at all.
    WriteBytes(File("empty.npy"), NpyBytes(1, 0, Header("|u1", "(0, 4294967295)")));
    // The product is 0 however large the other extent is, so a file with no data at all satisfies
    // it.
    EXPECT_TRUE(LoadNpyArray<unsigned char>(File("empty.npy")).elements.empty());
}

TEST_F(NpyFormat, WriteErrors) {
    // So small a file usually sits in the stream's buffer until it is flushed. On /dev/full, which
    // opens normally and fails on writing, the error may therefore show only at the end of the
    // save.
    const unsigned char bytes[4] = {1, 2, 3, 4};
    // Missing parent folders are not created.
    EXPECT_EQ(ErrorOf<NpyFormatError>([&] { SaveNpyArray(File("no/such/folder/a.npy"), false, Shape{4}, bytes); }),
              "io error: failed to open a file.");
    // A full disk is no written file.
    EXPECT_EQ(ErrorOf<NpyFormatError>([&] { SaveNpyArray("/dev/full", false, Shape{4}, bytes); }),
              "io error: failed writing file.");
}

// NumPy writes, we read: the six element types, a column-major array, version 2.0, keys we
// reorder ourselves, a cut data part.
TEST_F(NpyFormat, FilesWrittenByNumPy) {
    // The script runs in the test's folder, so its relative names are the ones File() gives below.
    // It writes the extreme values of the integer types, and thirds for f8, most of which have no
    // exact binary form and so would show a lost bit.
    RunNumPy(folder.Path(), R"(
np.save('u1.npy', np.array([[0, 1, 255], [128, 7, 9]], dtype=np.uint8))
np.save('i1.npy', np.array([[-128, -1, 127]], dtype=np.int8))
np.save('i2.npy', np.array([[-32768], [32767], [-2]], dtype=np.int16))
np.save('i4.npy', np.array([[-2147483648, 2147483647]], dtype=np.int32))
np.save('f4.npy', np.array([[1.5, -0.25], [3e38, 1e-45]], dtype=np.float32))
np.save('f8.npy', np.arange(12, dtype=np.float64).reshape(3, 4) / 3)
np.save('fortran.npy', np.asfortranarray(np.arange(6, dtype=np.int16).reshape(2, 3)))
with open('v2.npy', 'wb') as f:
    np.lib.format.write_array(f, np.arange(5, dtype=np.int32), version=(2, 0))
data = open('f8.npy', 'rb').read()
open('cut.npy', 'wb').write(data[:len(data) - 28])
)");
    EXPECT_EQ(LoadNpyArray<unsigned char>(File("u1.npy")).elements, (std::vector<unsigned char>{0, 1, 255, 128, 7, 9}));
    EXPECT_EQ(LoadNpyArray<unsigned char>(File("u1.npy")).shape, (Shape{2, 3}));
    EXPECT_EQ(LoadNpyArray<char>(File("i1.npy")).elements, (std::vector<char>{-128, -1, 127}));
    EXPECT_EQ(LoadNpyArray<short>(File("i2.npy")).elements, (std::vector<short>{-32768, 32767, -2}));
    EXPECT_EQ(LoadNpyArray<short>(File("i2.npy")).shape, (Shape{3, 1}));
    EXPECT_EQ(LoadNpyArray<int>(File("i4.npy")).elements, (std::vector<int>{INT32_MIN, INT32_MAX}));
    // 1e-45 rounds to the smallest positive float, a subnormal that would read as 0 if such values
    // were flushed.
    EXPECT_EQ(LoadNpyArray<float>(File("f4.npy")).elements, (std::vector<float>{1.5f, -0.25f, 3e38f, 1e-45f}));

    const NpyArray<double> f8 = LoadNpyArray<double>(File("f8.npy"));
    EXPECT_EQ(ReadNpyTypestring(File("f8.npy")), "<f8");
    EXPECT_EQ(f8.shape, (Shape{3, 4}));
    ASSERT_EQ(f8.elements.size(), 12u);
    // Exact comparison is right here: both sides come from the same IEEE division of i by 3.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(f8.elements[i], i / 3.0);

    // fortran_order True is accepted; the elements stay in the file's order.
    std::ifstream fortranFile(File("fortran.npy"), std::ios::binary);
    EXPECT_TRUE(ParseNpyHeader(ReadNpyHeader(fortranFile)).fortranOrder);
    // The array is [[0, 1, 2], [3, 4, 5]] and the file holds it column by column: 0 3, 1 4, 2 5. A
    // caller who needs rows has to look at the header's flag.
    EXPECT_EQ(LoadNpyArray<short>(File("fortran.npy")).elements, (std::vector<short>{0, 3, 1, 4, 2, 5}));

    const std::string v2 = FileBytes(File("v2.npy"));
    // Byte 6 is the major version, so this makes sure that NumPy did write the longer length
    // field.
    EXPECT_EQ(v2[6], 2);
    EXPECT_EQ(LoadNpyArray<int>(File("v2.npy")).elements, (std::vector<int>{0, 1, 2, 3, 4}));

    // NumPy's own file with its header rewritten: keys reordered, other blanks, same length.
    const std::string f8Bytes = FileBytes(File("f8.npy"));
    // Bytes 8 and 9 are the whole length field only in version 1.0, which NumPy picks for a header
    // this short.
    const std::size_t headerLength = static_cast<unsigned char>(f8Bytes[8]) | static_cast<unsigned char>(f8Bytes[9]) << 8;
    std::string reordered = "{ 'shape':(3,4),  'fortran_order' :False ,'descr':'<f8'}";
    // The blanks fill the header to its old length, less one for the newline. The first ten bytes
    // can then be reused, and the data keeps its offset.
    reordered += std::string(headerLength - reordered.size() - 1, ' ') + "\n";
    WriteBytes(File("reordered.npy"), f8Bytes.substr(0, 10) + reordered + f8Bytes.substr(10 + headerLength));
    const NpyArray<double> again = LoadNpyArray<double>(File("reordered.npy"));
    EXPECT_EQ(again.shape, f8.shape);
    EXPECT_EQ(again.elements, f8.elements);

    // The last 28 bytes gone: the first half of element 8 is there, the rest reads as zero.
    const NpyArray<double> cut = LoadNpyArray<double>(File("cut.npy"));
    // Of the 96 data bytes 68 are left, and twice 68 is 136, so the cut file stays within the size
    // limit.
    EXPECT_EQ(cut.elements.size(), 12u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cut.elements[i], i / 3.0);
    std::uint64_t bits = 0;
    // The bits are copied out with memcpy, because half a double is a different number and can
    // only be compared as a pattern.
    std::memcpy(&bits, &cut.elements[8], 8);
    const double whole = 8 / 3.0;
    std::uint64_t wholeBits = 0;
    std::memcpy(&wholeBits, &whole, 8);
    // In a little-endian file the low four bytes of an element come first, so these are the ones
    // that survive the cut; the mask keeps the same half of the whole value.
    EXPECT_EQ(bits, wholeBits & 0xFFFFFFFFu);
    for (int i = 9; i < 12; ++i) EXPECT_EQ(cut.elements[i], 0.0);
}

// We write, NumPy reads: type, shape, order of the elements, and the header as NumPy parses it.
TEST_F(NpyFormat, FilesThisServerWritesLoadInNumPy) {
    const unsigned char u1[] = {0, 1, 2, 253, 254, 255};
    const char i1[] = {-128, -1, 0, 1, 127, 5};
    const short i2[] = {-32768, -1, 0, 1, 32767, 5};
    const int i4[] = {INT32_MIN, -1, 0, 1, INT32_MAX, 5};
    const float f4[] = {-1.5f, 0.0f, 0.1f, 3e38f, 1e-45f, 5};
    const double f8[] = {-1.5, 0.0, 0.1, 1e308, 5e-324, 5};
    // Each array has six elements, spread over one, two or three dimensions, so the different
    // tuple forms get read by NumPy too.
    SaveNpyArray(File("u1.npy"), false, Shape{2, 3}, u1);
    SaveNpyArray(File("i1.npy"), false, Shape{3, 2}, i1);
    SaveNpyArray(File("i2.npy"), false, Shape{6}, i2);
    SaveNpyArray(File("i4.npy"), false, Shape{1, 2, 3}, i4);
    SaveNpyArray(File("f4.npy"), false, Shape{2, 3}, f4);
    SaveNpyArray(File("f8.npy"), false, Shape{2, 3, 1}, f8);
    // flatten() gives the elements in row order and repr prints enough digits to identify each
    // value. The last lines use NumPy's own header reader and print the file position before and
    // after it.
    const std::string seen = RunNumPy(folder.Path(), R"(
for name in ['u1', 'i1', 'i2', 'i4', 'f4', 'f8']:
    a = np.load(name + '.npy')
    print(name, a.dtype.str, a.shape, a.flags['C_CONTIGUOUS'], ' '.join(repr(v) for v in a.flatten().tolist()))
with open('u1.npy', 'rb') as f:
    version = np.lib.format.read_magic(f)
    print(version, f.tell(), np.lib.format._read_array_header(f, version), f.tell())
)");
    // The float 0.1 prints as 0.10000000149011612 because tolist() widens it to a double. The
    // final 80 is where the data starts: 10 bytes, a dictionary of 59, 10 blanks and the newline.
    EXPECT_EQ(seen,
              "u1 |u1 (2, 3) True 0 1 2 253 254 255\n"
              "i1 |i1 (3, 2) True -128 -1 0 1 127 5\n"
              "i2 <i2 (6,) True -32768 -1 0 1 32767 5\n"
              "i4 <i4 (1, 2, 3) True -2147483648 -1 0 1 2147483647 5\n"
              "f4 <f4 (2, 3) True -1.5 0.0 0.10000000149011612 3.0000000054977558e+38 1.401298464324817e-45 5.0\n"
              "f8 <f8 (2, 3, 1) True -1.5 0.0 0.1 1e+308 5e-324 5.0\n"
              "(1, 0) 8 ((2, 3), False, dtype('uint8')) 80\n");
}

}  // namespace
