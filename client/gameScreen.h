#pragma once

#include "client/screen.h"

#include <string>

class NetPacket;

// The line the player types a chat message or a command into.
struct ChatInputLine
{
    bool mOpen = false;
    std::string mText;
    float mCaretTimer = 0.0f;
    bool mCaretVisible = false;
    // Set in the frame a line was sent; debug and game keys wait a frame.
    bool mJustSent = false;
};
extern ChatInputLine gChatInputLine;

// What one typed line may hold: the size of a chat message.
constexpr size_t kMaxChatInputLength = 240;

void CloseChatInputLine();

// The running game, the level editor and the playback of a recording.
extern const Screen kGameScreen;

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

// The frame's debug switches, for the renderer: the information shown (0
// frame rate, 1 extended, 2 nothing) and the layer drawn over the terrain (0
// default, 1 walkable, 2 collision). The bounding volumes drawn are the
// render state's, which the world's objects read as they draw.
extern int gRenderInfoMode;
extern int gRenderLayerMode;
extern bool gWorldStopped;
// The B and V keys: the next bounding-volume mode and the next information
// mode, each told in the message log.
void AdvanceBoundingVolumeMode();
void AdvanceRenderInfoMode();
