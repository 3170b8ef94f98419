// Histograms of workspace images as binary records, and the command that ends the server.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/enum_registry.h"
#include "base/error.h"
#include "core/image_dispatch.h"
#include "interpreter/command_args.h"
#include "ops/convert/convert.h"
#include "ops/integer/histogram_calculation.h"
#include "server/korvsys_server.h"
#include "server/server_commands.h"

namespace QZ_Korvcore_V3 {

namespace {

// A bin or mean as a 32-bit word: truncated toward zero, held at the ends of the 32-bit range;
// the mean of a histogram without counts (NaN) is sent as 0.
std::int32_t HistogramWord(double value) {
    if (std::isnan(value)) return 0;
    if (value <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (value >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// The record: min, max and mean, then the bins as 32-bit words through a bounded buffer (a
// 32-bit image can span billions of bins).
void SendHistogram(KorvsysServer& server, const Histogram& histogram) {
    const std::int64_t nrBins = std::int64_t{histogram.max} - histogram.min + 1;
    if (nrBins <= 0) return;
    server.SendWord32(static_cast<std::uint32_t>(histogram.min));
    server.SendWord32(static_cast<std::uint32_t>(histogram.max));
    server.SendWord32(static_cast<std::uint32_t>(HistogramWord(histogram.Mean())));
    constexpr std::int64_t kWords = 1 << 18;
    std::vector<std::uint32_t> words(static_cast<std::size_t>(std::min(nrBins, kWords)));
    for (std::int64_t done = 0; done < nrBins; done += kWords) {
        const std::int64_t count = std::min(kWords, nrBins - done);
        for (std::int64_t i = 0; i < count; ++i) {
            words[i] = static_cast<std::uint32_t>(HistogramWord(histogram.bins[done + i]));
        }
        server.SendWords32(count, words.data());
    }
}

template <class T>
void SendImageHistogram(std::istream& args, KorvsysServer& server, const IntImage<T>& image) {
    HistogramType type = HistogramFrequency;
    QZ_Util::ReadEnum(args, type);
    CheckInput(args, "BinHistogram");
    SendHistogram(server, CalcHistogram(image, type));
}

}  // namespace

void BinHistogram(std::istream& args, std::ostream& reply, KorvsysServer* server) {
    // A missing name meets the reporting check below, as any unknown one does.
    std::string name;
    ReadNameWord(args, name);
    KorvsysCmdInt& ws = *server->GetWorkspace();
    if (!ws.CheckIsImage(name, reply)) return;
    Image& image = *ws.GetImage(name);
    const ImageType type = image.GetType();
    if (type <= ImageType::Int32) {
        DispatchImage(IntImages{}, image, "BinHistogram",
                      [&](const auto& img) { SendImageHistogram(args, *server, img); });
    } else if (type >= ImageType::RGB888) {
        ByteImage grey;
        Convert(image, grey);
        SendImageHistogram(args, *server, grey);
    } else {
        reply << "[BinHistogram] does not support image type " << ImageTypeName(type);
    }
}

void BinHistogramROI(std::istream& args, std::ostream& reply, KorvsysServer* server) {
    std::string name;
    ReadNameWord(args, name);
    KorvsysCmdInt& ws = *server->GetWorkspace();
    if (!ws.CheckIsImage(name, reply)) return;
    Image& image = *ws.GetImage(name);
    if (image.GetType() > ImageType::Int32) {
        reply << "[BinHistogram] does not support image type " << ImageTypeName(image.GetType());
        return;
    }
    DispatchImage(IntImages{}, image, "BinHistogram", [&](const auto& img) {
        using Img = std::remove_cvref_t<decltype(img)>;
        std::string maskName;
        HistogramType type = HistogramFrequency;
        ReadNameWord(args, maskName);
        QZ_Util::ReadEnum(args, type);
        CheckInput(args, "Histogram");
        if (!ws.CheckIsImage(maskName, reply)) return;
        const Image& mask = *ws.GetImage(maskName);
        if (mask.GetType() != img.GetType()) throw Error("[Histogram] imageType of mask incompatible with image");
        SendHistogram(*server, CalcHistogramROI(img, static_cast<const Img&>(mask), type));
    });
}

void StopServer(std::istream&, std::ostream& reply, KorvsysServer* server) {
    server->Stop();
    reply << "[StopServer] server is stopped\n";
}

}  // namespace QZ_Korvcore_V3
