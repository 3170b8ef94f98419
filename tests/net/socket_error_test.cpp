/*
 * Checks how a socket failure becomes readable text. An errno value is turned into a WinSock code,
 * the code selects a text from a table, and Error appends that text to its message. A last test
 * covers the registered names of the byte orders.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "base/enum_registry.h"
#include "net/byte_order.h"
#include "net/socket_error.h"

namespace {
using namespace QZ_Sockets;

TEST(SocketErrorTest, TableCoversTheWinSockRange) {
    EXPECT_STREQ(WinSockErrorText(10035), "Operation would block");
    EXPECT_STREQ(WinSockErrorText(10048), "Address already in use");
    EXPECT_STREQ(WinSockErrorText(10054), "Connection reset by peer");
    EXPECT_STREQ(WinSockErrorText(10058), "Can't do operation after socket shutdown");
    EXPECT_STREQ(WinSockErrorText(10071), "Too many levels of remote in path");
    // The codes just outside either end, 10034 and 10072, have no text, so callers must expect a
    // null pointer.
    EXPECT_EQ(WinSockErrorText(10034), nullptr);
    EXPECT_EQ(WinSockErrorText(10072), nullptr);
    EXPECT_EQ(WinSockErrorText(0), nullptr);
}

// Two errno values may share a code, such as EPIPE and ECONNRESET; those without a counterpart
// give 0.
TEST(SocketErrorTest, ErrnoValuesMapToTheirWinSockCodes) {
    const struct {
        int errnoValue;
        int code;
    } cases[] = {
        {EWOULDBLOCK, 10035}, {ENOTSOCK, 10038}, {EBADF, 10038},      {EADDRINUSE, 10048},
        {EADDRNOTAVAIL, 10049}, {ECONNABORTED, 10053}, {ECONNRESET, 10054}, {EPIPE, 10054},
        {ENOTCONN, 10057},    {ETIMEDOUT, 10060}, {ECONNREFUSED, 10061}, {EREMOTE, 10071},
        {0, 0},               {EINVAL, 0},        {EINTR, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WinSockCodeOfErrno(c.errnoValue), c.code) << c.errnoValue;
}

TEST(SocketErrorTest, TextIsMessageBlankAndCodeText) {
    EXPECT_STREQ(Error("[X] failed", 10054).what(), "[X] failed Connection reset by peer");
    // A code outside the table adds a second blank instead of a text.
    EXPECT_STREQ(Error("[X] failed", 0).what(), "[X] failed  ");
    EXPECT_STREQ(Error("[X] failed", 10022).what(), "[X] failed  ");
    // Without a code the constructor reads errno, so nothing may run in between that could change
    // it.
    errno = EADDRINUSE;
    EXPECT_STREQ(Error("[X] failed").what(), "[X] failed Address already in use");
}

TEST(ByteOrderTest, NamesAreRegistered) {
    EXPECT_EQ(QZ_Util::EnumToStr<ByteOrder>(NetworkByteOrder), "NetworkByteOrder");
    EXPECT_EQ(QZ_Util::EnumToStr<ByteOrder>(NativeByteOrder), "NativeByteOrder");
    // StrToEnum returns the number of the value, here 1.
    EXPECT_EQ(QZ_Util::StrToEnum<ByteOrder>("NativeByteOrder"), 1);
    EXPECT_THROW(QZ_Util::StrToEnum<ByteOrder>("BigEndian"), QZ_Util::Error);
}

}  // namespace
