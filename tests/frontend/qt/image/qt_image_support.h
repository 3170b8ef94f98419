#pragma once
// A korvhost on a free loopback port with a link to it, for the image window's widget tests.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/korvhost_link_test.h"

namespace qt_image_test {

// A korvhost with the look-up tables and scales the image windows read from the ini.
class KorvhostLink : public fe_test::KorvhostLinkTest {
protected:
    std::string IniText() const override {
        return "[version]\nversion=V3.47\n\n[options]\nprintscale=3 1 100\nreducefactor=1 1 64\n"
               "int16lut=Default Default Stretch Clip Binary Labelled\n\n";
    }
};

}  // namespace qt_image_test
