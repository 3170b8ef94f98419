/*
 * Integer and text arithmetic that the window model draws, zooms, names and saves with. Apart from
 * the counter in ImageNumbers, nothing here keeps state, so results depend on the arguments alone.
 * Numbers that may leave the int32 range are widened or compared first, then narrowed. The text
 * rules treat a double quote and a percent sign in an image name as syntax: quotes hold a name
 * with blanks together, and the percent sign starts the generated number.
 */
#include "frontend/core/image/image_rules.h"

#include <cmath>
#include <limits>

#include "frontend/core/util/words.h"

namespace Korvane {

// 7 at factor 2 gives q=3, r=1, a tie with odd q, so 4; 5 at factor 2 ties at the even 2 and
// stays.
std::int32_t ToWindow(std::int32_t v, std::int32_t factor) {
    if (factor < 1) factor = 1;  // a factor set by hand may be anything
    // Exact in integers: floor division, then the remainder decides.
    std::int64_t q = v / factor, r = v % factor;
    // C++ division truncates towards zero. For -7 at factor 2 this turns q=-3, r=-1 into q=-4,
    // r=1, so the tie test below also holds for negative coordinates.
    if (r < 0) {
        r += factor;
        --q;
    }
    if (2 * r > factor || (2 * r == factor && (q & 1) != 0)) ++q;
    return static_cast<std::int32_t>(q);
}

std::int32_t RoundEven(double v) {
    const double rounded = std::nearbyint(v);  // the default rounding mode: ties to even
    // The negated comparison also catches NaN, which then yields the int32 minimum; casting such a
    // value would be undefined.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min()) || rounded > std::numeric_limits<std::int32_t>::max()) {
        return rounded > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(rounded);
}

std::int32_t ZoomOutFactor(std::int32_t factor, std::int32_t height, std::int32_t width) {
    // Doubled in 64 bits so a large factor cannot overflow. Factor 8 on a 10 by 30 image goes to
    // 16, then down to 10.
    std::int64_t next = std::int64_t{factor} * 2;
    if (next > height) next = height;
    if (next > width) next = width;
    return next < 1 ? 1 : static_cast<std::int32_t>(next);
}

std::int32_t ZoomInFactor(std::int32_t factor) { return factor / 2 < 1 ? 1 : factor / 2; }

void PolarLineEnds(double r, double phi, std::int32_t height, std::int32_t width, ImagePoint& from, ImagePoint& to) {
    from = to = ImagePoint{};
    const double s = std::sin(phi), c = std::cos(phi);
    // Nearly vertical and nearly horizontal lines leave first, because the general case divides by
    // both s and c.
    if (std::fabs(s) < 1e-5) {
        from = {RoundEven(r), 0};
        to = {RoundEven(r), height};
        return;
    }
    if (std::fabs(c) < 1e-5) {
        from = {0, RoundEven(r)};
        to = {width, RoundEven(r)};
        return;
    }
    int found = 0;
    // The first crossing fills from, and each later one overwrites to. With cos 0.6, sin 0.8, r
    // 4.8 on a 10 by 10 image, column 0 gives (0, 6) and row 0 gives (8, 0); the other two borders
    // miss.
    const auto take = [&](ImagePoint p) { (found++ == 0 ? from : to) = p; };
    const auto onColumn = [&](std::int32_t x) {
        const std::int32_t y = RoundEven((r - x * c) / s);
        if (y >= 0 && y <= height) take({x, y});
    };
    const auto onRow = [&](std::int32_t y) {
        const std::int32_t x = RoundEven((r - y * s) / c);
        if (x >= 0 && x <= width) take({x, y});
    };
    onColumn(0);
    onRow(0);
    onColumn(width);
    onRow(height);
}

std::int32_t ImageNumbers::Next() {
    // Tested before adding, since signed overflow is undefined.
    last_ = last_ == std::numeric_limits<std::int32_t>::max() ? 0 : last_ + 1;
    return last_;
}

std::string ImageNumbers::NewImageName(const std::string& base) {
    std::string result;
    const auto percent = base.find('%');
    if (percent != std::string::npos) {
        // Cutting at the percent sign also drops an old closing quote, so the next line puts it
        // back: "my a%4" becomes "my a%5" when the counter stands at 4.
        result = base.substr(0, percent + 1) + std::to_string(Next());
        if (!result.empty() && result[0] == '"') result += '"';
    } else {
        result = base + "%" + std::to_string(Next());
    }
    if (result.find(' ') != std::string::npos && result[0] != '"') result = '"' + result + '"';
    return result;
}

bool IsImageTypeWord(const std::string& type) {
    static const char* const kTypes[] = {"ByteImage",      "Int8Image",      "Int16Image",         "Int32Image",
                                         "FloatImage",     "DoubleImage",    "ComplexFloatImage",  "ComplexDoubleImage",
                                         "RGB888Image",    "RGB161616Image", "HSV888Image",        "HSV161616Image",
                                         "YUV888Image",    "YUV161616Image"};
    for (const char* t : kTypes) {
        if (type == t) return true;
    }
    return false;
}

const char* MarkPrefix(ImageMark mark) {
    switch (mark) {
        case ImageMark::Second: return "2nd ";
        case ImageMark::Third: return "3rd ";
        case ImageMark::Script: break;
    }
    return "*S ";
}

std::string ImageCaption(const std::string& name, const std::string& type, const std::string& lut, std::int32_t factor,
                         bool multiChannel) {
    return name + (multiChannel ? " (MC " : " (") + type + " " + lut + ") R=" + std::to_string(factor);
}

std::string WithoutPrefix(std::string caption, const std::string& prefix) {
    // Searched anywhere, because marks stack: taking "2nd " out of "3rd 2nd a" leaves "3rd a".
    const auto at = caption.find(prefix);
    if (at != std::string::npos) caption.erase(at, prefix.size());
    return caption;
}

// The tests run in order and match anywhere in the name, so "a.bmp.png" is a DisplayBitmap.
SaveKind SaveKindOf(const std::string& fileName) {
    if (fileName.find(".bmp") != std::string::npos) return SaveKind::DisplayBitmap;
    if (fileName.find(".npy") != std::string::npos) return SaveKind::NumPy;
    if (fileName.find(".qza") != std::string::npos) return SaveKind::TextImage;
    if (fileName.find(".png") != std::string::npos || fileName.find(".PNG") != std::string::npos) return SaveKind::Png;
    return SaveKind::ImageStream;
}

std::string ProposedFileName(const std::string& imageName) {
    std::string name = Trim(imageName);
    if (!name.empty() && name.front() == '"') name.erase(0, 1);
    // Checked for empty again, since a lone quote is already gone by now.
    if (!name.empty() && name.back() == '"') name.pop_back();
    return name;
}

std::string FileNameOnly(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace Korvane
