/*
 * Carries out a menu operation described by a section of the initialisation file. RunIniOperation
 * shows the parameter dialog, may have the server copy the active image, sends one command line
 * and hands the answer to PlanResult. PlanResult touches no window: it turns the result word and
 * the answer into a plan, which RunIniOperation then carries out through the views. The small
 * parsers take words off the front of a shared text, so their calls must follow the order of the
 * answer.
 */
#include "frontend/core/app/operation.h"

#include <cmath>
#include <climits>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

// Real numbers rounded as the display does: halves to even.
int Rounded(const std::string& word) {
    double value = 0;
    try {
        value = StrToFloat(word);
    } catch (const EConvertError&) {
        return 0;
    }
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(value);
    // The range is tested while the value is still a double, since converting one that does not
    // fit in an int is undefined; such a value gives 0.
    return r < INT_MIN || r > INT_MAX ? 0 : static_cast<int>(r);
}

int Count(const std::string& word) {
    const std::int64_t n = StrToIntDef(word, 0);
    // Zero for a negative or oversized count means the caller's loop does not run.
    return n < 0 || n > INT_MAX ? 0 : static_cast<int>(n);
}

DrawnShape CircleFrom(std::string& text) {
    DrawnShape circle;
    circle.kind = DrawnShape::Kind::Circle;
    // The centre must be read first: it stands before the radius, and each read shortens the
    // caller's text.
    ParseIntCoord(text, circle.x, circle.y);
    circle.radius = Rounded(RemoveFirstWord(text));
    return circle;
}

DrawnShape PolarLineFrom(std::string& text) {
    DrawnShape line;
    line.kind = DrawnShape::Kind::PolarLine;
    ParseFloatCoord(text, line.r, line.phi);
    return line;
}

}  // namespace

std::string VarParamSection(std::string itemName) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    for (auto& c : itemName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return itemName;
}

ParamFormAction ParamFormActionOf(const TInitFile& ini, const std::string& section) {
    const std::string word = ini.ReadString(section, "paramform");
    struct Entry {
        const char* word;
        ParamFormAction action;
    };
    static constexpr Entry entries[] = {{"varparam", ParamFormAction::VarParam},
                                        {"scriptparam", ParamFormAction::ScriptParam},
                                        {"roi", ParamFormAction::Roi},
                                        {"convolution", ParamFormAction::Convolution},
                                        {"binmorphology", ParamFormAction::BinMorphology},
                                        {"rank", ParamFormAction::Rank},
                                        {"blobanalyse", ParamFormAction::BlobAnalyse},
                                        {"grayscaleblobanalyse", ParamFormAction::GrayscaleBlobAnalyse}};
    // The comparison is exact and case-sensitive; a word outside the table gives Invalid.
    for (const auto& entry : entries) {
        if (word == entry.word) return entry.action;
    }
    return ParamFormAction::Invalid;
}

std::string InvalidParamFormMessage(const std::string& section) { return "Invalid paramform for cmd: " + section; }

ResultPlan PlanResult(const std::string& result, const std::string& answer, const std::string& values,
                      const std::string& destination) {
    ResultPlan plan;
    // A working copy, because the parsers below consume it.
    std::string text = answer;
    const bool drawing = result == "box" || result == "circle" || result == "circles" || result == "line" ||
                         result == "polarline" || result == "polarlines";
    plan.showStatus = drawing || result == "string";
    if (result == "image") {
        // A prepared destination wins; without one the first word of the values names the image.
        plan.images.push_back(destination.empty() ? GetFirstWord(values) : destination);
    } else if (result == "box" || result == "line") {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ParseIntCoord(text, x1, y1);
        ParseIntCoord(text, x2, y2);
        DrawnShape shape;
        shape.x = x1;
        shape.y = y1;
        if (result == "box") {
            shape.kind = DrawnShape::Kind::Rectangle;
            // Both corners belong to the box, hence the added 1: corners (10, 20) and (19, 24)
            // give width 10 and height 5.
            shape.width = x2 - x1 + 1;
            shape.height = y2 - y1 + 1;
        } else {
            // The kind is left alone here because a new DrawnShape is already a Line.
            shape.x2 = x2;
            shape.y2 = y2;
        }
        plan.drawing.push_back(shape);
    } else if (result == "circle") {
        plan.drawing.push_back(CircleFrom(text));
    } else if (result == "circles" || result == "polarlines") {
        const int n = Count(RemoveFirstWord(text));
        // The count comes from the answer, so the loop also stops when the text runs out; a count
        // that is too large adds no empty shapes.
        for (int i = 0; i < n && !Trim(text).empty(); ++i) {
            plan.drawing.push_back(result == "circles" ? CircleFrom(text) : PolarLineFrom(text));
            // One more word follows each shape and is dropped, so that the next pass starts at the
            // next shape.
            RemoveFirstWord(text);
        }
    } else if (result == "polarline") {
        plan.drawing.push_back(PolarLineFrom(text));
    } else if (result == "2ndimage" || result == "3rdimage" || result == "4thimage") {
        // The leading digit of the result word picks the value: "3rdimage" gives '3' - '0' = 3,
        // the third word.
        plan.images.push_back(GetNthWord(result[0] - '0', values));
    } else if (result == "2nd3rdimage" || result == "2nd3rd4thimage") {
        const int last = result == "2nd3rdimage" ? 3 : 4;
        for (int n = 2; n <= last; ++n) plan.imagesIfThere.push_back(GetNthWord(n, values));
    } else if (result == "bothimages") {
        plan.images = {GetNthWord(1, values), GetNthWord(2, values)};
    } else if (result == "stringlist") {
        plan.stringList = true;
    } else if (result != "string" && result != "nothing") {
        // "string" and "nothing" are valid words that add no image or drawing, so they must be
        // excluded here.
        plan.valid = false;
    }
    return plan;
}

std::string ValuesOnCopy(const std::string& values, const std::string& active, const std::string& destination) {
    // The blanks at both ends let the first and last words match as whole words too.
    std::string text = " " + TrimRight(values) + " ";
    const std::string from = " " + active + " ";
    const std::string to = " " + destination + " ";
    if (from == to) return text;
    // Replacing left to right from the start of what was inserted; a name that holds the
    // copy's name therefore cannot make this loop.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size() - 1)) {
        // The next search starts on the trailing blank just inserted, because that blank may also
        // open the next match: with active "a" and destination "c1", " a a " becomes " c1 a " and
        // then " c1 c1 ".
        text.replace(at, from.size(), to);
    }
    return text;
}

void RunIniOperation(Shell& shell, TServerInterface& link, OperationViews& views, TInitFile& ini,
                     const std::string& section, const OperationWindows& windows) {
    if (windows.variablesWindowActive) {
        shell.ShowError("Can not perform operation on this window");
        return;
    }
    BusyBracket busy(shell, true);
    std::string values;
    if (!ShowParamForm(shell, views, ini, section, windows, values)) return;
    const std::string command = ini.ReadString(section, "command");
    // With a script window active the line is inserted there instead of being sent. This has to
    // come before the copy step, or an image would be created for a command that has not run.
    if (windows.scriptWindowActive) {
        views.InsertCmdLine(command + " " + values);
        return;
    }
    std::string destination;
    bool copied = false;
    const int sourceLine = ini.FindItem(section, "source");
    // Without a source key the destination stays empty, and PlanResult then takes the image name
    // from the values.
    if (sourceLine >= 0) {
        const std::string source = ini.ReadString(section, "source");
        const std::string active = windows.activeImage.empty() ? "no_active_image" : windows.activeImage;
        if (source == "copy") {
            if (GetFirstWord(ini.ReadString("options", "imagecreation")) == "new") {
                destination = windows.newImageName ? windows.newImageName(active) : active;
                std::string answer;
                link.SendRequest("copy " + active + " " + destination);
                link.ReceiveAnswer(false, answer);
                // False when the copy would bear the active image's own name, as when no naming
                // function is set; the failure path below then cannot delete the source image.
                copied = destination != active;
                // From here on the values name the copy, so the command works on it rather than on
                // the active image.
                values = ValuesOnCopy(values, active, destination);
            } else {
                destination = active;
            }
        } else if (source == "original") {
            destination = active;
        }
    }
    std::string answer;
    try {
        link.ExecCmd(command + " " + values, true, answer);
    } catch (const ESocketsCom&) {
        // The copy was made for this operation alone: it does not outlive a failure. The link has
        // reconnected (or is down, and the copy cannot be reached); the failure is what is reported.
        if (copied) {
            try {
                link.DeleteImage(destination);
            } catch (const ESocketsCom&) {
            }
        }
        // The inner handler has finished, so this rethrows the command's exception and not one
        // raised by DeleteImage.
        throw;
    }
    shell.ShowStatus(answer);
    const int resultLine = ini.FindItem(section, "result");
    if (resultLine < 0) return;
    // The result word is examined only after the command has run, so an invalid one is reported
    // although the server has already done the work.
    const ResultPlan plan = PlanResult(ini.ReadString(section, "result"), answer, values, destination);
    if (!plan.valid) {
        shell.MessageBox("invalid result at line " + std::to_string(resultLine + 1) + " :" + ini.GetLine(resultLine),
                         "Error in initialisation file");
        return;
    }
    if (plan.showStatus) shell.ShowStatus(answer);
    for (const auto& name : plan.images) views.ShowImage(section, name);
    for (const auto& name : plan.imagesIfThere) {
        std::string isImage;
        // Each name is asked for first; one whose answer does not begin with "ok" is skipped
        // without a message.
        link.SendRequest("isimage " + name);
        link.ReceiveAnswer(false, isImage);
        if (GetFirstWord(isImage) == "ok") views.ShowImage(section, name);
    }
    if (!plan.drawing.empty()) views.ShowDrawing(plan.drawing);
    if (plan.stringList) views.ShowStringList(command + " " + destination, SplitLines(answer));
}

}  // namespace Korvane
