#pragma once

#include "client/screen.h"

class NetPacket;

// The running game, the level editor and the playback of a recording.
extern const Screen kGameScreen;

// Starts playing a recording back (OpenPlayback, client/playback.h) and asks
// for the game screen. False, with a log line, when the file cannot be
// played; the screen then stays.
bool StartPlayback(const char* path);

namespace GameScreen
{
void Frame();
void Leave();
} // namespace GameScreen

// Takes everything the network client has received and dispatches it:
// the transport's events, the entries of each batch in order, every other
// message. A message that asks for another screen does not stop it: the
// frame ends after the network step instead.
void ReceiveServerMessages();

// A batch's entries, each handled as a message of its own.
void HandleBatch(NetPacket& batch);

// One received message or event, as the frame handles it.
void HandleReceivedMessage(NetPacket& packet);

// The transport's 253: the connection could not be made.
void OnServerFull();
void OnConnectionFailed();
