#pragma once
// A canvas that records what an image window's rules draw, a host that records what they tell
// the main window, and a real korvhost with a link to it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frontend/core/config/init_file.h"
#include "frontend/core/image/image_window_model.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/frontend/core/recording_shell.h"

namespace fe_image_test {

// Keeps the picture last set apart from the one last drawn over it, so a test can tell a new fill
// from a restore.
class RecordingCanvas : public Korvane::PictureCanvas {
public:
    void SetPicture(const Korvane::Picture& p) override {
        picture = p;
        calls.push_back("set " + std::to_string(p.height) + "x" + std::to_string(p.width));
    }
    Korvane::Picture GetPicture() const override { return picture; }
    void DrawPicture(const Korvane::Picture& p) override {
        // Leaves picture alone: a restore repaints what is shown and GetPicture still returns the
        // picture last set.
        drawnOver = p;
        calls.push_back("restore");
    }
    void Polyline(const std::vector<Korvane::WindowPoint>& points, const Korvane::Pen& pen) override {
        // Gives for example "invert w3 0,0 2,2": pen mode, pen width, then the points as x,y. The
        // dotted flag is not recorded for lines.
        std::string text = pen.invert ? "invert" : "copy";
        text += " w" + std::to_string(pen.width);
        for (const auto& p : points) text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        calls.push_back(text);
    }
    void Ellipse(Korvane::WindowPoint a, Korvane::WindowPoint b, const Korvane::Pen& pen) override {
        // The two points are corners of the enclosing box. Pen mode and width are left out here.
        calls.push_back(std::string("ellipse") + (pen.dotted ? " dotted " : " ") + std::to_string(a.x) + "," +
                        std::to_string(a.y) + " " + std::to_string(b.x) + "," + std::to_string(b.y));
    }
    void SetCaption(const std::string& text) override { caption = text; }
    void WriteBitmapFile(const Korvane::Picture& p, const std::string& fileName) override {
        calls.push_back("bmp " + fileName + " " + std::to_string(p.height) + "x" + std::to_string(p.width));
    }

    Korvane::Picture picture;
    Korvane::Picture drawnOver;
    std::vector<std::string> calls;
    std::string caption;
};

class RecordingHost : public Korvane::ImageWindowHost {
public:
    void ImageWindowActivated(Korvane::ImageWindowModel& w) override { events.push_back("activate " + w.GetImageType()); }
    // The prefix ends in a blank, so the expected events do as well, for example "forget 2nd ".
    void ForgetMark(Korvane::ImageMark m) override { events.push_back(std::string("forget ") + Korvane::MarkPrefix(m)); }
    void SelectMark(Korvane::ImageMark m, Korvane::ImageWindowModel&) override {
        events.push_back(std::string("select ") + Korvane::MarkPrefix(m));
    }
    void ImageWindowClosed(Korvane::ImageWindowModel&) override { events.push_back("closed"); }
    void ImageWindowFilled(Korvane::ImageWindowModel&, bool first) override {
        events.push_back(first ? "filled first" : "filled");
    }
    std::vector<std::string> events;
};

// A korvhost with the look-up tables and scales the image windows read from the ini.
class ServerFixture : public fe_test::KorvhostLinkTest {
protected:
    // Tests rely on these values: the print scale 4, the factor limit 64 and the order of the
    // table names. In a table entry the selectable names start at the second word.
    std::string IniText() const override {
        return "[version]\nversion=V3.47\n\n[options]\nprintscale=4 1 100\nreducefactor=1 1 64\n"
               "int16lut=Default Default Stretch Clip Binary Labelled\n"
               "floatlut=FloatLinear Default FloatLinear FloatLog\nrgb888lut=Default Default\n\n";
    }
};

}  // namespace fe_image_test
