/*
 * Checks that one communicator from NewMasterServerCommunicator looks up the address in gSettings
 * at each request, not just when it is created. Each pass points the settings at a new loopback
 * listener, sends, waits for an outcome and compares the start of what the listener received. An
 * empty address must make SendRequest return false.
 */
#include "server/masterServerAddress.h"
#include "app/settings.h"
#include "masterserver/masterServerCommunicator.h"
#include "support/hangGuard.h"
#include "support/loopbackListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(MasterServerAddress, TheProgramsConnectionReadsTheSettingsAtEachRequest)
{
    const std::string before = gSettings.mMasterServer != nullptr ? gSettings.mMasterServer : "";
    std::unique_ptr<MasterServerCommunicator> communicator(NewMasterServerCommunicator());
    // The communicator outlives both passes while listener, port and path are replaced, so an
    // address remembered from the first pass would miss the second listener.
    for (const char* path : {"/first/", "/second/"})
    {
        LoopbackListener listener("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<success />");
        const std::string address = "http://127.0.0.1:" + std::to_string(listener.GetPort()) + path;
        gSettings.SetMasterServerAddress(address.c_str());
        ASSERT_TRUE(communicator->SendRequest("command=getServers", nullptr));
        // Waiting for failure as well as success ends the wait early, and the error text can then
        // be printed.
        ASSERT_TRUE(UntilWithinHangGuard([&] { return communicator->IsDone() || communicator->HasFailed(); }));
        EXPECT_TRUE(communicator->IsDone()) << communicator->GetErrorText().GetText();
        communicator->Reset();
        // Searching backwards from position 0 can match only at the very start, so the result 0
        // means the request begins with exactly these lines; later headers are left open.
        EXPECT_EQ(listener.WaitForRequest().rfind(std::string("GET ") + path +
                                                      "?command=getServers HTTP/1.1\r\n"
                                                      "Host: 127.0.0.1\r\n",
                                                  0),
                  0u);
    }
    // No master server in the settings: nothing is sent.
    gSettings.SetMasterServerAddress("");
    EXPECT_FALSE(communicator->SendRequest("command=getServers", nullptr));
    gSettings.SetMasterServerAddress(before.c_str());
}
