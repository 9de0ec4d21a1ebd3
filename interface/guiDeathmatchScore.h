#pragma once

#include "interface/guiTeamPanels.h"
#include "server/guiDeathmatchScoreInterface.h"
#include "util/string.h"

class GUIManager2;
struct DeathmatchTeam;

// The Deathmatch scoreboard: per team the players' kills, deaths and whether
// they stand, and above it the round score and the round's remaining time.
// The mode holds the window through its interface; the element that draws
// lives in the GUI manager and is let go by Destroy.
class GUIDeathmatchScore : public GUIDeathmatchScoreInterface
{
public:
    GUIDeathmatchScore(GUIManager2* manager, const char* name);

    void Show() override;
    void Hide() override;
    void Destroy() override;

    class Element;
    Element* GetElement() const { return mElement; }

    // The maker the mode calls on a client: null without a GUI manager.
    static GUIDeathmatchScoreInterface* Create(const char* name);

private:
    ~GUIDeathmatchScore() override = default;

    Element* mElement = nullptr;
};

class GUIDeathmatchScore::Element : public GUITeamPanels
{
public:
    Element(GUIManager2* manager, const char* name, GUIDeathmatchScore* owner);

    // The round line as drawn in the last frame.
    const char* GetRoundLine() const { return mRoundLine.GetText(); }

protected:
    World* GetModeWorld() const override;
    const char* GetTextureFile() const override { return mOwner->mTextureFile; }
    const GUIPixelRegion* GetPanelRegions() const override { return mOwner->mBackgrounds; }
    void RenderTexts() override;

private:
    void RenderTeam(const DeathmatchTeam& team, const Rect& panel, const char* title);
    void BuildRoundLine();

    GUIDeathmatchScore* mOwner;
    String mRoundLine;
    String mNumber;
};
