/*
 * Holds one shared set of interface samples and plays them at the volumes of the settings. The
 * signal functions go through PlaySignal, which loads the set on first use and skips a sample that
 * is missing. Menu music has its own start and stop, tied together by a playing flag that prevents
 * a second start. Unload stops the music, drops the samples and clears the flags, so that the next
 * use loads again.
 */
#include "interface/interfaceSounds.h"

#include "app/settings.h"
#include "audio/audioManager3.h"
#include "audio/audioSample.h"
#include "client/client.h"
#include "client/clientMain.h"
#include "world/globalState.h"
#include "world/world.h"
#include "world/worldMusic.h"

InterfaceSounds gInterfaceSounds;

namespace
{
// Loaded with the flags the interface's samples have always used: decoded
// once, played at their own position.
constexpr unsigned kInterfaceSampleFlags = 12;

// Takes a pointer to the member, not the sample itself: the field is read after Load has filled
// it. A sample passed by value would still be null on the first call.
void PlaySignal(AudioSample* InterfaceSounds::*member)
{
    InterfaceSounds::Load();
    AudioSample* sample = gInterfaceSounds.*member;
    // The two settings multiply: a master of 0.5 and an interface volume of 0.5 play at 0.25.
    if (sample != nullptr)
        sample->Play(0, gSettings.mMasterVolume * gSettings.mInterfaceVolume, 0.0f);
}

void ReleaseSample(AudioSample*& sample)
{
    // The manager forgets a sample (and its size) when its last reference
    // goes, so a sample another user still holds stays in the cache.
    if (sample != nullptr && gGlobalState.audioManager != nullptr)
        sample->Release();
    // Cleared even when nothing was released, so no pointer to a dropped sample stays behind.
    sample = nullptr;
}
} // namespace

void InterfaceSounds::Load()
{
    InterfaceSounds& s = gInterfaceSounds;
    if (s.mLoaded)
        return;
    AudioManager3* audio = gGlobalState.audioManager;
    if (!gClientRunModes.mNoDevice && audio != nullptr)
    {
        s.mMenuMusic = audio->LoadSample("data/audio/music/menu_music.ogg", kInterfaceSampleFlags);
        s.mMenuClick1 = audio->LoadSample("data/audio/interface/menu_click_1.ogg", kInterfaceSampleFlags);
        s.mMenuClick2 = audio->LoadSample("data/audio/interface/menu_click_2.ogg", kInterfaceSampleFlags);
        s.mMapPing = audio->LoadSample("data/audio/interface_map_ping.ogg", kInterfaceSampleFlags);
        s.mNoMana = audio->LoadSample("data/audio/interface_no_mana.ogg", kInterfaceSampleFlags);
        s.mGenericClick = audio->LoadSample("data/audio/interface_generic_click.ogg", kInterfaceSampleFlags);
    }
    // Set even when nothing could be loaded, so a run without sound does not try again on each
    // click; Unload resets it.
    s.mLoaded = true;
}

void InterfaceSounds::Unload()
{
    InterfaceSounds& s = gInterfaceSounds;
    // Must come before the releases, since stopping needs the music sample that the next line sets
    // to null.
    StopMenuMusic();
    ReleaseSample(s.mMenuMusic);
    ReleaseSample(s.mMenuClick1);
    ReleaseSample(s.mMenuClick2);
    ReleaseSample(s.mMapPing);
    ReleaseSample(s.mNoMana);
    ReleaseSample(s.mGenericClick);
    s.mMenuMusicPlaying = false;
    s.mLoaded = false;
}

void InterfaceSounds::PlayMenuClick()
{
    PlaySignal(&InterfaceSounds::mMenuClick1);
}

void InterfaceSounds::PlayClick()
{
    PlaySignal(&InterfaceSounds::mMenuClick2);
}

void InterfaceSounds::PlayGenericClick()
{
    PlaySignal(&InterfaceSounds::mGenericClick);
}

void InterfaceSounds::PlayNoMana()
{
    PlaySignal(&InterfaceSounds::mNoMana);
}

void InterfaceSounds::PlayMapPing()
{
    PlaySignal(&InterfaceSounds::mMapPing);
}

void InterfaceSounds::StartMenuMusic()
{
    Load();
    InterfaceSounds& s = gInterfaceSounds;
    // The flag makes repeated calls harmless: a second screen that asks for the music leaves it
    // running from where it is.
    if (s.mMenuMusic == nullptr || s.mMenuMusicPlaying)
        return;
    s.mMenuMusic->Play(AUDIO_PLAY_LOOPING, gSettings.mMasterVolume * gSettings.mMusicVolume, 0.0f);
    s.mMenuMusicPlaying = true;
}

void InterfaceSounds::StopMenuMusic()
{
    InterfaceSounds& s = gInterfaceSounds;
    if (s.mMenuMusic == nullptr || !s.mMenuMusicPlaying)
        return;
    s.mMenuMusic->Stop(-1);
    s.mMenuMusicPlaying = false;
}

void InterfaceSounds::ApplyMusicVolume()
{
    InterfaceSounds& s = gInterfaceSounds;
    // This does not look at the playing flag; StartMenuMusic works out the volume afresh when it
    // starts the music.
    if (s.mMenuMusic != nullptr)
        s.mMenuMusic->SetVolume(gSettings.mMasterVolume * gSettings.mMusicVolume, -1);
    World* world = gClient.mWorld;
    if (world != nullptr && world->mMusic != nullptr)
        world->mMusic->SetVolume();
}
