/*
 * Captures video frames through V4L2, using driver buffers mapped into this process. V4L2Capture
 * searches a folder for capture nodes and opens one as a V4L2Device, which owns the descriptor,
 * the mappings and the stream. A device needs PrepareBuffers, then StartStreaming, before
 * ReadFrame; SetMode belongs before PrepareBuffers, which reads back the format. Buffers then
 * circulate between the driver's queue and the caller, who holds at most one at a time. Failed
 * system calls become CaptureFailure through Check and Fail, except where an errno has its own
 * meaning, such as the end of a list.
 */
#include "platform/v4l2_capture.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace QZ_OS_Specific {

// Equal codes let pixel formats pass between CaptureMode and the driver without conversion.
static_assert(kPixelFormatBGR24 == V4L2_PIX_FMT_BGR24);
static_assert(kPixelFormatYUYV == V4L2_PIX_FMT_YUYV);
static_assert(kPixelFormatNV12 == V4L2_PIX_FMT_NV12);

namespace {

// A driver that never ends a list must not hold the request thread.
constexpr std::uint32_t kMostListEntries = 4096;
// The number asked for; the driver may grant another, so later code uses the size of `mappings`.
constexpr std::uint32_t kBufferCount = 4;

[[noreturn]] void Fail(int error) { throw CaptureFailure(std::strerror(error)); }

// An ioctl, again when a signal interrupted it; the errno of a failure, 0 on success.
int Control(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result == -1 ? errno : 0;
}

void Check(int error) {
    if (error != 0) Fail(error);
}

// Sole owner of a descriptor; a copy would close it twice. A negative value is accepted, so the
// result of a failed open can be wrapped first and tested with Get.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd(fd) {}
    ~FileHandle() {
        if (fd >= 0) ::close(fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd; }

private:
    int fd;
};

// O_NONBLOCK makes an empty queue answer EAGAIN instead of waiting, on which Dequeue relies.
// O_CLOEXEC keeps the descriptor out of programs started by this process.
int OpenNode(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); }

// The capabilities of the node itself when the driver gives them apart from its device's.
std::uint32_t NodeCapabilities(const v4l2_capability& caps) {
    // `capabilities` describes the whole device, so a node without video capture could seem to
    // have it through a sibling node. `device_caps` is filled in only when the flag is set.
    return (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
}

std::string CardOf(const v4l2_capability& caps) {
    const auto* card = reinterpret_cast<const char*>(caps.card);
    // The length is bounded by the array, so a card name without a terminating zero is not read
    // past its end.
    return std::string(card, ::strnlen(card, sizeof(caps.card)));
}

// One opened node. Frames point into its mapped memory instead of owning a copy, so their bytes
// may be used only until the next ReadFrame or the end of this object.
class V4L2Device : public CaptureDevice {
public:
    explicit V4L2Device(int fd) : file(fd) {}
    ~V4L2Device() override;

    std::vector<CaptureMode> ListModes() override;
    void SetMode(const CaptureMode& mode) override;
    void PrepareBuffers() override;
    void StartStreaming() override;
    CaptureFrame ReadFrame(std::chrono::nanoseconds timeLimit) override;

private:
    struct Mapping {
        // Marks an entry not mapped yet; the destructor skips it when PrepareBuffers failed
        // halfway.
        void* start = MAP_FAILED;
        std::size_t length = 0;
    };

    void AddSizes(std::uint32_t pixelFormat, std::vector<CaptureMode>& modes);
    void Queue(std::uint32_t index);
    // Dequeues a filled buffer into `buffer`: false when none is ready.
    bool Dequeue(v4l2_buffer& buffer);

    // Members are destroyed after the destructor's body, so the descriptor is still open when the
    // stream is stopped.
    FileHandle file;
    std::vector<Mapping> mappings;
    CaptureMode format;
    // Bytes from the start of one row to the next, which may include padding after the pixels.
    std::uint32_t rowStride = 0;
    bool streaming = false;
    // The buffer whose frame the caller holds, queued again by the next read.
    std::optional<std::uint32_t> held;
};

V4L2Device::~V4L2Device() {
    if (streaming) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The result is ignored, since a destructor must not throw and the buffers are unmapped in
        // either case.
        Control(file.Get(), VIDIOC_STREAMOFF, &type);
    }
    for (const Mapping& mapping : mappings) {
        if (mapping.start != MAP_FAILED) ::munmap(mapping.start, mapping.length);
    }
}

void V4L2Device::AddSizes(std::uint32_t pixelFormat, std::vector<CaptureMode>& modes) {
    for (std::uint32_t k = 0; k < kMostListEntries; ++k) {
        v4l2_frmsizeenum size{};
        size.index = k;
        size.pixel_format = pixelFormat;
        const int error = Control(file.Get(), VIDIOC_ENUM_FRAMESIZES, &size);
        // EINVAL ends the list; a driver that lists no sizes gives the format no mode.
        if (error == EINVAL || error == ENOTTY) return;
        Check(error);
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            modes.push_back({pixelFormat, size.discrete.width, size.discrete.height});
        } else {
            // A stepwise or continuous range is described by one entry, and only its largest size
            // becomes a mode: 160 x 120 up to 1920 x 1080 gives 1920 x 1080.
            modes.push_back({pixelFormat, size.stepwise.max_width, size.stepwise.max_height});
            return;
        }
    }
}

std::vector<CaptureMode> V4L2Device::ListModes() {
    std::vector<CaptureMode> modes;
    for (std::uint32_t i = 0; i < kMostListEntries; ++i) {
        v4l2_fmtdesc description{};
        description.index = i;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        const int error = Control(file.Get(), VIDIOC_ENUM_FMT, &description);
        // EINVAL for an index past the last format is the regular end of the list.
        if (error == EINVAL) break;
        Check(error);
        AddSizes(description.pixelformat, modes);
    }
    return modes;
}

void V4L2Device::SetMode(const CaptureMode& mode) {
    v4l2_format wanted{};
    wanted.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    wanted.fmt.pix.width = mode.width;
    wanted.fmt.pix.height = mode.height;
    wanted.fmt.pix.pixelformat = mode.pixelFormat;
    wanted.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver may change the size or format to one it supports and still succeed. The changed
    // values are not kept here; PrepareBuffers asks for them.
    Check(Control(file.Get(), VIDIOC_S_FMT, &wanted));
}

// Reads the format, then requests, maps and queues the buffers. The format comes first because the
// driver sizes its buffers by it.
void V4L2Device::PrepareBuffers() {
    // The format in force, whatever was asked for.
    v4l2_format inForce{};
    inForce.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Check(Control(file.Get(), VIDIOC_G_FMT, &inForce));
    format = {inForce.fmt.pix.pixelformat, inForce.fmt.pix.width, inForce.fmt.pix.height};
    rowStride = inForce.fmt.pix.bytesperline;

    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    Check(Control(file.Get(), VIDIOC_REQBUFS, &request));
    if (request.count == 0) Fail(ENOMEM);
    // The driver has written the number it granted into `request.count`.
    mappings.resize(request.count);
    for (std::uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.index = i;
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        Check(Control(file.Get(), VIDIOC_QUERYBUF, &buffer));
        // The offset is the driver's key for this buffer, obtained by the query above, and must be
        // passed on as it is.
        void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, file.Get(), buffer.m.offset);
        if (start == MAP_FAILED) Fail(errno);
        // Stored at once, so that the destructor unmaps it if a later buffer fails.
        mappings[i] = {start, buffer.length};
    }
    // The driver fills only queued buffers, so all of them are handed over before streaming
    // starts.
    for (std::uint32_t i = 0; i < request.count; ++i) Queue(i);
}

void V4L2Device::StartStreaming() {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Check(Control(file.Get(), VIDIOC_STREAMON, &type));
    streaming = true;
}

// Gives the buffer to the driver, which may overwrite its contents from then on.
void V4L2Device::Queue(std::uint32_t index) {
    v4l2_buffer buffer{};
    buffer.index = index;
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    Check(Control(file.Get(), VIDIOC_QBUF, &buffer));
}

bool V4L2Device::Dequeue(v4l2_buffer& buffer) {
    buffer = v4l2_buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    const int error = Control(file.Get(), VIDIOC_DQBUF, &buffer);
    if (error == EAGAIN) return false;
    Check(error);
    // The index selects a mapping later, so one outside the list is refused as an I/O error.
    if (buffer.index >= mappings.size()) Fail(EIO);
    return true;
}

CaptureFrame V4L2Device::ReadFrame(std::chrono::nanoseconds timeLimit) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole call; interrupted or empty waits do not extend it.
    const Clock::time_point deadline = Clock::now() + timeLimit;
    if (held) {
        const std::uint32_t index = *held;
        // Cleared before queueing, so that a failing Queue does not lead the next call to return
        // the same buffer again.
        held.reset();
        Queue(index);
    }
    // Frames delivered before this call: back to the driver unread. Each round gives a buffer
    // back, so the rounds are bounded by what the driver can fill meanwhile.
    v4l2_buffer buffer{};
    // With four buffers the loop ends after eight rounds even if frames keep arriving.
    for (std::size_t round = 0; round < 2 * mappings.size() && Dequeue(buffer); ++round) Queue(buffer.index);

    for (;;) {
        // The cast cuts off fractions, so less than one millisecond left counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) throw CaptureFailure("");
        pollfd watch{file.Get(), POLLIN, 0};
        // A wait lasts at most one second, which also keeps the value within int; a limit of 2.5 s
        // takes up to three waits.
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
        if (ready == -1) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (ready == 0) continue;
        // Readiness without a filled buffer is no failure; the wait goes on until the deadline.
        if (!Dequeue(buffer)) continue;
        if ((buffer.flags & V4L2_BUF_FLAG_ERROR) != 0) {
            // `held` is not set for a damaged frame, so without this the buffer would never return
            // to the driver.
            Queue(buffer.index);
            throw CaptureFailure("");
        }
        // The buffer stays out of the driver's queue while the caller reads it.
        held = buffer.index;
        const Mapping& mapping = mappings[buffer.index];
        CaptureFrame frame;
        frame.bytes = static_cast<const std::uint8_t*>(mapping.start);
        // Clipped so that the frame cannot reach past the mapped memory, whatever the driver
        // reports.
        frame.size = std::min<std::size_t>(buffer.bytesused, mapping.length);
        frame.rowStride = rowStride;
        frame.format = format;
        return frame;
    }
}

}  // namespace

V4L2Capture::V4L2Capture(std::string folder) : folder(std::move(folder)) {}

// Sorting by number puts video2 before video10, which a text sort would reverse; equal numbers, as
// in video02 and video2, fall back to text order.
std::vector<std::string> VideoNodeNames(const std::vector<std::string>& names) {
    std::vector<std::pair<unsigned long long, std::string>> numbered;
    const std::string stem = "video";
    for (const std::string& name : names) {
        // At most nine digits pass, so stoull below cannot overflow.
        if (name.size() <= stem.size() || name.size() > stem.size() + 9 || !name.starts_with(stem)) continue;
        const std::string digits = name.substr(stem.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        numbered.emplace_back(std::stoull(digits), name);
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> result;
    for (auto& entry : numbered) result.push_back(std::move(entry.second));
    return result;
}

std::vector<CaptureDeviceEntry> V4L2Capture::ListDevices() {
    std::vector<std::string> names;
    {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) Fail(errno);
        while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::vector<CaptureDeviceEntry> devices;
    for (const std::string& name : VideoNodeNames(names)) {
        const std::string path = folder + "/" + name;
        const FileHandle node(OpenNode(path));
        // A node that cannot be opened or queried is left out, so one busy or forbidden device
        // does not spoil the list. The handle closes the others at the end of each round.
        if (node.Get() < 0) continue;
        v4l2_capability caps{};
        if (Control(node.Get(), VIDIOC_QUERYCAP, &caps) != 0) continue;
        if ((NodeCapabilities(caps) & V4L2_CAP_VIDEO_CAPTURE) == 0) continue;
        devices.push_back({path, CardOf(caps)});
    }
    return devices;
}

std::unique_ptr<CaptureDevice> V4L2Capture::Open(const CaptureDeviceEntry& device) {
    const int fd = OpenNode(device.node);
    if (fd < 0) Fail(errno);
    return std::make_unique<V4L2Device>(fd);
}

// The one shared instance, built on the first call with the default folder.
CaptureSystem& SystemCapture() {
    static V4L2Capture capture;
    return capture;
}

}  // namespace QZ_OS_Specific
