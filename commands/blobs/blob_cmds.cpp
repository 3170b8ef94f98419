/*
 * Handles the script commands that label blobs, treat holes, combine an image with a mask and read
 * or set connectivity, and assembles the command table of the whole blob set. Each handler goes
 * through ForBlobImage, which finds the named image and calls the body with its concrete class.
 * The body reads its words, checks them, and only then runs the operation. Results go back as a
 * reply, a script variable, a changed image or a new one. InsertBlobCmds registers these rows
 * together with those of the other families.
 */
#include "commands/blobs/blob_cmds.h"

#include <string>
#include <vector>

#include "commands/blobs/blob_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "core/display_lut.h"
#include "ops/blob_analysis/largest_blob_polygon.h"
#include "ops/blobs/holes.h"
#include "ops/blobs/label_blobs.h"
#include "ops/blobs/mask_combination.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// The commands of this file dispatch over the four integer classes; every other class is refused
// with the command's own operation name.
template <class Body>
void ForBlobImage(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Body&& body) {
    // The body is a generic lambda, so every command is compiled once for each class in IntImages,
    // and its operation must accept them all.
    ForNamedImageOf(IntImages{}, args, reply, ws, ImageCmd{operation}, body);
}

// The vertices of the largest blob's polygon into a script variable, the count as the answer.
void ApproxPolygonCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForBlobImage(args, reply, *ws, "ApproxPolygon", [&]<class Img>(Img& image, const std::string& name) {
        Connected connected{};
        double minDistance = 0;
        std::int32_t nrEdges = 0;
        std::string reference;
        args >> connected >> minDistance >> nrEdges >> reference;
        CheckInput(args, "ApproxPolygon");
        // Checked after CheckInput, so missing words are reported before a wrong reference, and
        // before the polygon is computed, so a bad reference costs no work.
        if (reference.size() < 3 || reference.compare(0, 2, "&$") != 0)
            throw Error("ApproxPolygon", "expected a reference to a var (starts with &$)");
        XYCoordTab vertices;
        // The operation fills vertices through its last parameter and returns the count, which is
        // answered as it stands rather than taken from the size of the list.
        const std::int32_t count = Measure(
            *ws, name, [&] { return ApproxPolygon(image, connected, minDistance, nrEdges, vertices); });
        std::vector<std::string> texts;
        texts.reserve(vertices.size());
        // One text per vertex in the operation's order, so index 0 of the variable is the first
        // vertex. The variable is written only after the operation has returned; if it throws, the
        // old content stays.
        for (const XYCoord& v : vertices) texts.push_back(XYCoordToStr(v));
        ws->SetArray(reference.substr(2), texts);
        reply << count;
    });
}

void BlobAndCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForBlobImage(args, reply, *ws, "BlobAnd", [&]<class Img>(Img& image, const std::string& name) {
        const std::string maskName = ReadNameWord(args);
        Connected connected{};
        args >> connected;
        CheckInput(args, "BlobAnd");
        // The mask is looked up only once the whole line has been read, and as the same class as
        // the image, since BlobAnd takes both as Img.
        const Img& mask = MaskOfClass<Img>(*ws, maskName, "BlobAnd");
        {
            // The inner scope ends the bracket right after the operation, which keeps the history
            // calls out of it.
            const TimerBracket timed(*ws);
            BlobAnd(image, mask, connected);
        }
        // The image gets two entries in this order, first the one with the mask's name, then the
        // plain one.
        ws->AddToHistory(name, maskName);
        ws->AddToHistory(name);
    });
}

// fillholes and findholes: the connectivity, then the number of holes.
#define KORV_HOLES_CMD(Handler, Operation, Call)                                                      \
    void Handler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {                        \
        ForBlobImage(args, reply, *ws, Operation, [&]<class Img>(Img& image, const std::string& name) { \
            Connected connected{};                                                                    \
            args >> connected;                                                                        \
            CheckInput(args, Operation);                                                              \
            reply << Measure(*ws, name, [&] { return Call(image, connected); });                      \
        });                                                                                           \
    }
// A macro rather than a function parameter, because Call has to work for several image classes,
// and the name of a template or overload set cannot be passed on as one function.
KORV_HOLES_CMD(FillHolesCmd, "FillHoles", FillHoles)
KORV_HOLES_CMD(FindHolesCmd, "FindHoles", FindHoles)
#undef KORV_HOLES_CMD

void GetConnectedCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // No words follow the image name, so there is nothing to check. The body only reads the image
    // and adds no history entry.
    ForBlobImage(args, reply, *ws, "GetConnected", [&]<class Img>(Img& image, const std::string&) {
        Connected connected;
        {
            const TimerBracket timed(*ws);
            connected = image.GetConnected();
        }
        reply << QZ_Util::EnumToStr(connected);
    });
}

// Takes no connectivity, unlike bloband: the mask's name is the only word after the image.
void LabelAndCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForBlobImage(args, reply, *ws, "LabelAnd", [&]<class Img>(Img& image, const std::string& name) {
        const std::string maskName = ReadNameWord(args);
        CheckInput(args, "LabelAnd");
        const Img& mask = MaskOfClass<Img>(*ws, maskName, "LabelAnd");
        ChangeInPlace(*ws, name, [&] { LabelAnd(image, mask); });
    });
}

void LabelBlobsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForBlobImage(args, reply, *ws, "LabelBlobs", [&]<class Img>(Img& image, const std::string& name) {
        Connected connected{};
        args >> connected;
        CheckInput(args, "LabelBlobs");
        // Declared outside the timed block because the answer needs it after the bracket has
        // closed.
        std::int32_t count = 0;
        {
            const TimerBracket timed(*ws);
            count = LabelBlobs(image, connected);
        }
        // The lookup table changes only after labelling has succeeded, so an error leaves the
        // image displayed as before.
        ws->SetLUT(name, DisplayLUT::Labelled);
        ws->AddToHistory(name);
        reply << count;
    });
}

void NrOfNeighboursCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForBlobImage(args, reply, *ws, "NrOfNeighbours", [&]<class Img>(Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        Connected connected{};
        args >> connected;
        CheckInput(args, "NrOfNeighbours");
        StoreProduced<Img>(*ws, name, destName, [&](Img& result) { NrOfNeighbours(image, result, connected); });
        // Has to follow StoreProduced, which stores the result under destName; the source image
        // keeps its own display.
        ws->SetLUT(destName, DisplayLUT::Stretch);
    });
}

void SetConnectedCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForBlobImage(args, reply, *ws, "SetConnected", [&]<class Img>(Img& image, const std::string& name) {
        Connected connected{};
        args >> connected;
        CheckInput(args, "SetConnected");
        // The connectivity is a setting of the image itself, the one getconnected reports. It
        // still goes through ChangeInPlace, like a change of pixels.
        ChangeInPlace(*ws, name, [&] { image.SetConnected(connected); });
    });
}

}  // namespace

// In the order of the file's table; the commands whose operations are not built yet are absent.
CmdIntRows BlobCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"approxpolygon", ApproxPolygonCmd, "<image> <EightConnected|FourConnected> <minDistance> <nrEdges> <&$tab>"},
        {"bloband", BlobAndCmd, "<image> <maskimage> <EightConnected|FourConnected>"},
        {"fillholes", FillHolesCmd, "<image> <EightConnected|FourConnected>"},
        {"findholes", FindHolesCmd, "<image> <EightConnected|FourConnected>"},
        {"getconnected", GetConnectedCmd, "<image>"},
        {"labeland", LabelAndCmd, "<image> <maskimage> "},
        {"labelblobs", LabelBlobsCmd, "<image> <EightConnected|FourConnected>"},
        {"nrofneighbours", NrOfNeighboursCmd, "<src> <dest> <EightConnected|FourConnected>"},
    };
    return kRows;
}

// A family of its own because setconnected comes last in the set's table, after the rows of the
// other files, while the rest of this file's rows come first.
CmdIntRows ConnectedCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"setconnected", SetConnectedCmd, "<image> <EightConnected|FourConnected|NotConnected>"},
    };
    return kRows;
}

namespace {
// The command files in the table's order.
constexpr CmdIntFamily kFamilies[] = {BlobCmdRows,       CornerCmdRows,     SpecificHolesCmdRows, RemovalCmdRows,
                                      ExpressionCmdRows, DistanceCmdRows,   ConnectedCmdRows};

}  // namespace

// The order of kFamilies is the order of registration: approxpolygon comes first and setconnected
// last.
void InsertBlobCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
