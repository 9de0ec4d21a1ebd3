/*
 * Loads the creatures, particle systems and sounds named in an XML list and keeps a reference to
 * each, so they stay loaded while the Preloader lives. PreloadCommonResources runs this once under
 * the loading screen, with the load monitor timing the step and supplying the bar's progress.
 * Preload reports before each item, and that report is what redraws the screen. An item that fails
 * to load is left out and the rest go on.
 */
#include "client/preloader.h"

#include "app/language.h"
#include "app/settings.h"
#include "audio/audioManager3.h"
#include "audio/audioSample.h"
#include "client/client.h"
#include "client/loadMonitor.h"
#include "client/loadingScreen.h"
#include "client/screen.h"
#include "creatures/creature.h"
#include "util/log.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"
#include "world/particleSystem.h"
#include "world/particleSystemManager.h"

#include <string>

namespace
{
// What the audio manager's loads are asked for: a sample kept decoded.
constexpr unsigned kPreloadSampleFlags = 12;
} // namespace

void Preloader::ReportProgress()
{
    if (mProgressCallback != nullptr)
        mProgressCallback(mWorld);
}

void Preloader::Preload(ProgressCallback callback)
{
    mProgressCallback = callback;
    XMLDocument document;
    // A missing list is only a warning: the preloader then simply holds nothing.
    if (!document.Load("system/preload.xml"))
    {
        LogWarning("system/preload.xml not found");
        return;
    }
    XMLNodeList* creatures = document.GetChildren("creature");
    for (int i = 0; i < creatures->Length(); ++i)
    {
        ReportProgress();
        const char* file = creatures->Get(i)->GetAttribute("src");
        Creature* creature = new Creature(mWorld);
        if (!creature->Load(file))
        {
            LogError("Preloader failed to load \"%s\"", file);
            // Gives back the reference from new, since a creature that failed is not put in
            // mCreatures.
            creature->Release();
            continue;
        }
        creature->SetTeam(nullptr);
        mCreatures.push_back(creature);
    }
    XMLNodeList* systems = document.GetChildren("particleSystem");
    for (int i = 0; i < systems->Length(); ++i)
    {
        ReportProgress();
        if (ParticleSystem* system = gParticleSystemManager.Load(mWorld, systems->Get(i)->GetAttribute("src"), false))
            mParticleSystems.push_back(system);
    }
    // Without a device there is nothing to play sounds on.
    if (gSettings.mNoDeviceMode)
        return;
    XMLNodeList* sounds = document.GetChildren("sound");
    for (int i = 0; i < sounds->Length(); ++i)
    {
        ReportProgress();
        AudioManager3* audio = gGlobalState.audioManager;
        // Progress has already been reported, so the bar still moves on when there is no audio
        // manager.
        if (audio == nullptr)
            continue;
        if (AudioSample* sample = audio->LoadSample(sounds->Get(i)->GetAttribute("src"), kPreloadSampleFlags))
            mSounds.push_back(sample);
    }
}

Preloader::~Preloader()
{
    for (Creature* creature : mCreatures)
    {
        // Has to come before Release, which may delete the creature.
        creature->OnRemovedFromWorld();
        creature->Release();
    }
    for (ParticleSystem* system : mParticleSystems)
        system->Release();
    // A sample's last release takes it out of the audio manager's cache.
    for (AudioSample* sample : mSounds)
        sample->Release();
}

void PreloadCommonResources()
{
    // The stored preloader doubles as the mark that the work is done.
    if (gClient.mPreloader != nullptr)
        return;
    DrawStatusFrame(Language::Translate("loading.commonResources"), nullptr);
    // Translated, so that each language keeps its own remembered time.
    static std::string sStep;
    // Static because the callback is a plain function pointer: its lambda can capture nothing, yet
    // it needs the name.
    sStep = Language::Translate("commonResources");
    ShowLoadingScreen(sStep.c_str(), nullptr, 0);
    LoadMonitor& monitor = GetLoadMonitor();
    monitor.Begin(sStep.c_str());
    gClient.mPreloader = new Preloader(nullptr);
    // A progress of 0.5 is shown as 50 percent. The world passed in is null here, and the lambda
    // ignores it.
    gClient.mPreloader->Preload(
        [](World*) { ShowLoadingScreen(sStep.c_str(), nullptr, int(GetLoadMonitor().GetProgress() * 100.0f)); });
    monitor.End();
    // The callback need not reach 100, so this call makes sure the loading screen closes.
    ShowLoadingScreen(sStep.c_str(), nullptr, 100);
}
