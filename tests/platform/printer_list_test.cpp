// The printer list against a print service that takes the connection and never answers: the list
// comes back empty instead of holding its caller, and one question stands at a time.
#include "platform/printer_list.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace orvanta {
namespace {

// Connections waiting in a listening socket's queue, taken out one by one.
int take_waiting_connections(int listener)
{
    int count = 0;
    while (true) {
        const int connection = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        if (connection < 0) return count;
        ++count;
        close(connection);
    }
}

TEST(PrinterList, AServiceThatNeverAnswersHoldsNobody)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const char* before = std::getenv("CUPS_SERVER");
    const std::string kept = before ? before : "";
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(ntohs(address.sin_port))).c_str(), 1);

    // The kernel takes the connection; nobody reads the request. Each call comes back, empty, and
    // the calls share the question still out (CUPS itself may connect again within one question).
    const int calls = 10;
    for (int call = 0; call < calls; ++call)
        EXPECT_TRUE(installed_printers().names.isEmpty()) << "call " << call;
    EXPECT_LE(take_waiting_connections(listener), 2) << "one question at a time, not one a call";

    // Closing the connection ends the question; the next list asks again.
    close(listener);
    EXPECT_TRUE(installed_printers().names.isEmpty());
    if (before)
        setenv("CUPS_SERVER", kept.c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
}

} // namespace
} // namespace orvanta
