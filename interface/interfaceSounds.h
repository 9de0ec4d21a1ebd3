#pragma once

class AudioSample;

// The menu music and the interface's clicks and signals. Samples load on
// first use and stay until Unload; any of them may be missing (no sound
// device, no file, or a run without a device), which makes its use silent.
struct InterfaceSounds
{
    bool mLoaded = false;
    bool mMenuMusicPlaying = false;
    AudioSample* mMenuMusic = nullptr;
    AudioSample* mMenuClick1 = nullptr;
    AudioSample* mMenuClick2 = nullptr;
    AudioSample* mMapPing = nullptr;
    AudioSample* mNoMana = nullptr;
    AudioSample* mGenericClick = nullptr;

    static void Load();
    static void Unload();

    // The HUD's own buttons (chat, menu).
    static void PlayMenuClick();
    // Joining a server and the front end's buttons.
    static void PlayClick();
    // Quick slots and list actions.
    static void PlayGenericClick();
    // A quick slot that cannot be used.
    static void PlayNoMana();
    // A ping on the map.
    static void PlayMapPing();

    // The front-end screens start the music on entry; it does not restart
    // while it plays.
    static void StartMenuMusic();
    static void StopMenuMusic();
    // Applies masterVolume x musicVolume to the menu music and to the music
    // of the client's level, when one plays.
    static void ApplyMusicVolume();
};

extern InterfaceSounds gInterfaceSounds;
