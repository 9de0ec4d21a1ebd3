#pragma once

class AudioManager3;
class Creature;
class GUIManager2;

// The client's global record: what the world and creature code ask of the
// client that runs in this process. It is declared here, below the client,
// which fills it in; a process without a running client (a dedicated server,
// the tests) keeps the initial values. It describes the client only: a
// world decides by its own mode, which a server world in the same process
// does not share.
struct GlobalState
{
    // Modes of the client.
    static constexpr int kEditing = 0;
    static constexpr int kNetworkGame = 1;
    static constexpr int kPlayback = 2;

    // The creature the player controls; null before one is assigned and in
    // the editor.
    Creature* playerCharacter = nullptr;
    int clientMode = kNetworkGame;
    // 1 once the server named the player's creature in a networked game (the
    // camera follows it), 0 while editing and during playback.
    int gameCameraActive = 0;
    // The interface of every screen; made by the client's start-up.
    GUIManager2* guiManager = nullptr;
    // The client's sound-sample manager; null without a client (or sound).
    AudioManager3* audioManager = nullptr;
};

extern GlobalState gGlobalState;
