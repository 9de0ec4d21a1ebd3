#pragma once

class MasterServerCommunicator;

// A connection to the master server the settings name, read again at each
// request, so that an address changed in the settings is used by the next
// request of every connection the program holds.
MasterServerCommunicator* NewMasterServerCommunicator();
