#pragma once

#include "graphics/textureRect.h"
#include "interface/layoutText.h"
#include "platform/gui/guiElement2.h"
#include "util/string.h"
#include "world/worldId.h"

#include <vector>

class Creature;
class Texture;

// The status effects on the player's creature: a column of icons in the top
// right corner, framed in green for beneficial and red for harmful effects,
// each fading in when it lands and out when it ends. Effects of every
// creature are kept, so that one that becomes the player's shows its own.
class GUIEffectsList : public GUIElement2
{
public:
    static constexpr int kHarmful = 255;
    static constexpr int kBeneficial = 1;
    static constexpr int kNeutral = 0;
    static constexpr float kCellSize = 64.0f;

    struct Entry
    {
        String mName;
        String mText;
        String mWrapped;
        TextureRect mIcon;
        // The creature by its id: a creature that left the world takes its
        // entries along, and a later one at the same address is not it.
        WorldId mOwner;
        float mAlpha = 0.0f;
        bool mEnding = false;
        int mClass = kNeutral;
    };

    GUIEffectsList(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIEffectsList() override;

    // An effect landed on a creature; an effect of that name already there
    // (even one fading out) is kept and fades back in.
    void AddEffect(Creature* owner, const char* name, const char* text);
    // The effect ended: its icon fades out.
    void RemoveEffect(Creature* owner, const char* name);

    // Fades the entries; those of creatures no longer in the client world
    // are dropped.
    void Update(float dt) override;
    void Render() override;

    // Whether an effect name helps (1), harms (255) or neither (0); names
    // are compared exactly.
    static int ClassOfEffect(const char* name);

    const std::vector<Entry*>& GetEntries() const { return mEntries; }
    // The icon sheet the list draws its icons from (null without a device).
    Texture* GetIconSheet() const { return mIconSheet; }

    TextureRect mFrameCell;
    TextureRect mBeneficialCell;
    TextureRect mHarmfulCell;

private:
    Texture* mIconSheet = nullptr;
    std::vector<Entry*> mEntries;
    std::vector<LayoutWord> mWords;
};

// The HUD's effects list while a game runs; null otherwise.
extern GUIEffectsList* gGUIEffectsList;
