/*
 * Creates a master server connection whose address comes from a callback that takes host, path and
 * port from the global settings.
 */
#include "server/masterServerAddress.h"
#include "app/settings.h"
#include "masterserver/masterServerCommunicator.h"

MasterServerCommunicator* NewMasterServerCommunicator()
{
    MasterServerCommunicator* communicator = new MasterServerCommunicator();
    communicator->SetAddressSource(
        [](String& host, String& path, int& port)
        {
            // A null or empty host returns false before any output is written; a missing path
            // becomes "/".
            if (gSettings.mMasterServerHost == nullptr || gSettings.mMasterServerHost[0] == 0)
                return false;
            host.Set(gSettings.mMasterServerHost);
            path.Set(gSettings.mMasterServerPath != nullptr && gSettings.mMasterServerPath[0] != 0
                         ? gSettings.mMasterServerPath
                         : "/");
            port = static_cast<int>(gSettings.mMasterServerPort);
            return true;
        });
    return communicator;
}
