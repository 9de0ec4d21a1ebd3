/*
 * Builds a creature from its XML file: attributes, animation scripts, sounds, team, bodies,
 * actions, items and skills. Load runs these steps in a fixed order, because later ones use what
 * earlier ones set up: the bodies start an idle script as soon as there is a model, and the
 * weapons need that model's bones. A bad root, a missing body or a skeleton that does not load
 * fails the whole creature, while a faulty sample, mesh, item or skill is left out and the rest
 * goes on. Scripts can be shared between creatures of one file; sounds and meshes are read on
 * clients only.
 */
#include "creatures/creature.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "audio/audioManager3.h"
#include "creatures/animationScriptSet.h"
#include "creatures/attack.h"
#include "creatures/creatureModel.h"
#include "creatures/interact.h"
#include "creatures/item.h"
#include "creatures/skill.h"
#include "platform/rigging/model.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"
#include "world/world.h"

#include <memory>

namespace
{
// Pairs an XML attribute of the root element with its index in mBaseAttributes, so a new plain
// number needs one more row and no further code.
struct RootAttribute
{
    const char* key;
    int attribute;
};

// Read in this order; rotationSpeed is given in degrees per second.
const RootAttribute kRootAttributes[] = {
    {"radii", ATTRIBUTE_RADIUS},
    {"height", ATTRIBUTE_HEIGHT},
    {"attackRating", ATTRIBUTE_ATTACK_RATING},
    {"defenceRating", ATTRIBUTE_DEFENCE_RATING},
    {"attackSpeed", ATTRIBUTE_ATTACK_SPEED},
    {"movementSpeed", ATTRIBUTE_MOVEMENT_SPEED},
    {"rotationSpeed", ATTRIBUTE_ROTATION_SPEED},
    {"health", ATTRIBUTE_HEALTH},
    {"healthRegeneration", ATTRIBUTE_HEALTH_REGENERATION},
    {"mana", ATTRIBUTE_MANA},
    {"manaRegeneration", ATTRIBUTE_MANA_REGENERATION},
    {"stamina", ATTRIBUTE_STAMINA},
    {"staminaRegeneration", ATTRIBUTE_STAMINA_REGENERATION},
    {"armor", ATTRIBUTE_ARMOR},
    {"damageBonus", ATTRIBUTE_DAMAGE_BONUS},
    {"unarmedDamage", ATTRIBUTE_UNARMED_DAMAGE},
};

// Frees the old string and stores an own copy, with null becoming an empty string. The text must
// not point into the old target, which is gone before the copy is made.
void ReplaceText(char*& target, const char* text)
{
    delete[] target;
    target = StringDuplicate(text != nullptr ? text : "");
}

// Names are compared without regard to case; null means that no sample of that name has been added
// yet.
SoundEntry* FindSoundEntry(Array<SoundEntry*>& sounds, const char* name)
{
    for (SoundEntry* entry : sounds)
        if (String::TextEqualsNoCase(entry->mName, name))
            return entry;
    return nullptr;
}
} // namespace

// On false the creature is only partly filled, with at least mFileName replaced, and should be
// released by the caller instead of used.
bool Creature::Load(const char* fileName)
{
    ReplaceText(mFileName, fileName);
    XMLDocument document;
    if (fileName == nullptr || !document.Load(fileName))
        return false;
    // The document stands for its root element.
    XMLNode* root = &document;
    if (!String::TextEquals(root->GetName(), "creature") || !String::TextEquals(root->GetAttribute("version"), "4.0"))
    {
        LogWarning("Creature::Load : Not a creature file or incorrect version (requires 4.0).");
        return false;
    }
    // Comes first because mId, which is set here, appears in the error messages of the later
    // steps.
    LoadRootAttributes(root);

    XMLNodeList* bodies = root->GetChildren("body");
    if (bodies->Length() == 0)
    {
        // Nothing could be drawn or animated: a content error.
        LogError("Creature \"%s\" has no body", mId);
        return false;
    }
    // Must precede LoadBodies, which plays the idle animation once the skeleton is loaded and so
    // needs the script set.
    LoadAnimationScripts(root, bodies->Get(0), fileName);
    LoadSounds(root);

    if (mWorld != nullptr)
    {
        // A file without a faction still gets a team, the one under the fallback name.
        const char* faction = root->AttributeExists("faction") ? root->GetAttribute("faction") : "Unknown faction";
        SetTeam(mWorld->GetTeam(faction));
    }
    if (!LoadBodies(bodies))
    {
        // The team holds its members: a creature that did not load leaves
        // it, or the caller's release would never free it.
        SetTeam(nullptr);
        return false;
    }

    AddOwnActions();
    LoadItems(root);
    LoadSkills(root);
    // EquipItem only filled the slots while the items were read. This call attaches the meshes to
    // the bones and calculates the attributes from the base values, so it has to follow both the
    // bodies and the items.
    AttachWeapons(true);
    PlayIdleAnimation();
    return true;
}

// Fills the base values only; AttachWeapons, at the end of Load, has the effective attributes
// recalculated from them.
void Creature::LoadRootAttributes(XMLNode* root)
{
    ReplaceText(mId, root->GetAttribute("id"));
    ReplaceText(mName, Language::Translate(root->GetAttribute("name")));
    ReplaceText(mAi, root->GetAttribute("ai"));
    for (const RootAttribute& entry : kRootAttributes)
        mBaseAttributes[entry.attribute] = root->GetAttributeFloat(entry.key);
    // Degrees to radians, pi / 180: a file value of 180 becomes about 3.1416 radians per second.
    mBaseAttributes[ATTRIBUTE_ROTATION_SPEED] *= 0.017453292f;
    mAmbidextrous = root->GetAttributeBool("ambidextrous");
    mInanimate = root->GetAttributeBool("inanimate");
    mStatic = root->GetAttributeBool("static");
    // Assigned only when the file names it, so the value the creature already had stays otherwise.
    if (root->AttributeExists("invisibilityRange"))
        mInvisibilityRange = root->GetAttributeFloat("invisibilityRange");
}

// The first body's skeleton file may carry the map, and the common map gives
// what it lacks. Every creature of the same file plays the same table: it is
// read once and shared while any creature holds it.
void Creature::LoadAnimationScripts(XMLNode* root, XMLNode* firstBody, const char* fileName)
{
    const bool shareScripts = gSettings.mUseAnimationScriptCache;
    std::shared_ptr<const AnimationScriptTable> scripts =
        shareScripts ? AnimationScriptTable::FindShared(fileName) : nullptr;
    // A table found in the cache skips all the parsing below. With the setting off the lookup is
    // not made and each creature reads a table of its own.
    if (scripts == nullptr)
    {
        auto table = std::make_shared<AnimationScriptTable>();
        // Declared outside the branch because maps points to nodes of this document, which must
        // live until LoadEntries has read them.
        XMLDocument skeletonDocument;
        XMLNodeList* maps = nullptr;
        if (firstBody->AttributeExists("skeleton"))
        {
            // If the skeleton file does not load, maps stays null and the table is filled from the
            // common map alone; the creature's own file is not searched instead.
            if (skeletonDocument.Load(firstBody->GetAttribute("skeleton")))
                maps = skeletonDocument.GetChildren("animationScriptMap");
        }
        else
        {
            // Without a skeleton attribute on the first body, the map is looked for in the
            // creature file itself.
            maps = root->GetChildren("animationScriptMap");
        }
        // Only the first map is read, should there be several.
        if (maps != nullptr && maps->Length() > 0)
            table->LoadEntries(*maps->Get(0), this);
        XMLDocument common;
        if (common.Load("data/creatures/commonAnimationScriptMap.xml"))
        {
            XMLNodeList* entries = common.GetChildren();
            // Has to follow the creature's own entries, as these are fallbacks for scripts still
            // lacking.
            for (int i = 0; i < entries->Length(); ++i)
                table->LoadFallbackEntry(*entries->Get(i), this);
        }
        scripts = shareScripts ? AnimationScriptTable::Share(fileName, std::move(table)) : std::move(table);
    }
    // The set belongs to this creature and is replaced on a second load. The table inside is
    // constant and reference counted, so deleting the old set does not disturb other creatures
    // that hold the same table.
    delete mAnimationScripts;
    mAnimationScripts = new AnimationScriptSet(this, std::move(scripts));
}

// Only a client with a sound device plays the samples. The creature's own
// samples come first; the common map adds the sounds it does not name.
void Creature::LoadSounds(XMLNode* root)
{
    AudioManager3* audio = gGlobalState.audioManager;
    if (!IsRunningOnClient() || gSettings.mNoDeviceMode || audio == nullptr)
        return;
    // Adds one sample under its name. Elements that repeat a name put their samples into one
    // entry. The entry is created only after the sample has loaded, so a name whose own samples
    // all fail is still open to the common map.
    auto addSample = [&](XMLNode* element, bool fromCommonMap)
    {
        const char* name = element->GetAttribute("name");
        const char* src = element->GetAttribute("src");
        AudioSample* sample = audio->LoadSample(src, 12);
        if (sample == nullptr)
        {
            LogError("Failed to load Sample \"%s\" for Creature \"%s\"", src, mId);
            return;
        }
        SoundEntry* entry = FindSoundEntry(mSounds, name);
        if (entry == nullptr)
        {
            entry = new SoundEntry;
            entry->mName = StringDuplicate(name);
            // Records where the entry came from; the loop over the common map needs it to tell its
            // own entries from the creature's.
            entry->mFromCommonMap = fromCommonMap;
            mSounds.Add(entry);
        }
        entry->mSamples.Add(sample);
    };
    XMLNodeList* sounds = root->GetChildren("sound");
    for (int i = 0; i < sounds->Length(); ++i)
        addSample(sounds->Get(i), false);
    XMLDocument common;
    if (!common.Load("data/creatures/commonSoundMap.xml"))
        return;
    XMLNodeList* commonSounds = common.GetChildren("sound");
    for (int i = 0; i < commonSounds->Length(); ++i)
    {
        XMLNode* element = commonSounds->Get(i);
        SoundEntry* entry = FindSoundEntry(mSounds, element->GetAttribute("name"));
        // The creature's own samples replace the common ones.
        if (entry != nullptr && !entry->mFromCommonMap)
            continue;
        // Reached for new names and for names the common map itself began. If it lists "step"
        // twice, both samples go into one entry, but both are skipped when the creature has a
        // "step" of its own.
        addSample(element, true);
    }
}

// The first body with a skeleton gives the model; false when that skeleton
// does not load.
bool Creature::LoadBodies(XMLNodeList* bodies)
{
    const bool client = IsRunningOnClient();
    for (int i = 0; i < bodies->Length(); ++i)
    {
        XMLNode* element = bodies->Get(i);
        Body* body = new Body;
        if (element->AttributeExists("id"))
            body->mId = StringDuplicate(element->GetAttribute("id"));
        // Once a model exists, the skeletons of later bodies are ignored.
        if (mModel == nullptr && element->AttributeExists("skeleton"))
        {
            mModel = new CreatureModel;
            if (!LoadCreatureSkeleton(mModel, element->GetAttribute("skeleton")))
            {
                // The body is not in mBodies yet, so it must be deleted here. The model pointer is
                // cleared so that nobody uses or frees the model again.
                delete mModel;
                mModel = nullptr;
                delete body;
                return false;
            }
            PlayIdleAnimation();
        }
        // Comes after the skeleton, so that the parts can look up their bones. A body listed
        // before the first skeleton has no model to ask, and its parts get no bone.
        if (client)
            LoadBodyParts(body, element);
        mBodies.Add(body);
    }
    // Requires at least one body, which Load has checked.
    mCurrentBody = mBodies[0];
    return true;
}

// The meshes are drawn only: the server leaves them out. A part whose mesh
// does not load is left out of its body.
void Creature::LoadBodyParts(Body* body, XMLNode* bodyElement)
{
    XMLNodeList* parts = bodyElement->GetChildren("bodyPart");
    for (int i = 0; i < parts->Length(); ++i)
    {
        XMLNode* partElement = parts->Get(i);
        BodyPart* part = new BodyPart;
        part->mName = StringDuplicate(partElement->GetAttribute("name"));
        const char* boneName = partElement->GetAttribute("bone");
        // The bone name "None" marks a mesh that is skinned and not hung from a single bone; such
        // a part keeps no bone of its own.
        const bool skinned = String::TextEqualsNoCase(boneName, "None");
        if (!LoadBodyPartMesh(this, part, partElement->GetAttribute("triangleList"),
                              partElement->GetAttribute("shaderDiffuse"), partElement->GetAttribute("shaderNormal"),
                              partElement->GetAttribute("shaderTeam"), partElement->GetAttribute("shaderSpecular"),
                              skinned))
        {
            // The part has not been handed to the body yet, so it is freed here.
            delete part;
            continue;
        }
        if (!skinned && mModel != nullptr && mModel->mModel != nullptr)
            part->mBone = mModel->mModel->GetSkeleton()->GetBone(boneName);
        body->mParts.Add(part);
    }
}

// The two actions every creature has; the executor link holds the creature
// until it leaves its world.
void Creature::AddOwnActions()
{
    // The name matters: TakeDamage compares it with "Attack" to decide whether a weapon hit can be
    // caught by a shield.
    Attack* attack = new Attack("Attack");
    attack->mExecutor = this;
    attack->mEndsOnDeath = true;
    attack->mInterruptibleAfterCasting = true;
    mOwnActions.Add(attack);
    Interact* interact = new Interact();
    interact->mExecutor = this;
    // Interaction is aimed at an object and not at a creature, with a range of 1.
    interact->mTargetKind = TARGET_OBJECT;
    interact->mRange = 1.0f;
    mOwnActions.Add(interact);
}

// Armour and weapons; an item that does not load, or of another type, is
// left out.
void Creature::LoadItems(XMLNode* root)
{
    XMLNodeList* items = root->GetChildren("item");
    for (int i = 0; i < items->Length(); ++i)
    {
        XMLNode* element = items->Get(i);
        const char* type = element->GetAttribute("type");
        const char* src = element->GetAttribute("src");
        Item* item = nullptr;
        bool loaded = false;
        if (String::TextEqualsNoCase(type, "armor"))
        {
            Armor* armor = new Armor;
            loaded = armor->LoadFile(src);
            item = armor;
        }
        else if (String::TextEqualsNoCase(type, "weapon"))
        {
            Weapon* weapon = new Weapon;
            loaded = weapon->LoadFile(src);
            item = weapon;
        }
        else
        {
            // An unknown type is passed over without a message, unlike a file that fails to load.
            continue;
        }
        if (!loaded)
        {
            LogError("Failed to load %s \"%s\"", item->mKind == Item::kArmor ? "armor" : "weapon", src);
            delete item;
            continue;
        }
        // Added before equipping: mItems lists everything carried, and the slots point to the same
        // objects.
        mItems.Add(item);
        const char* equipped = element->GetAttribute("equipped");
        // Without a slot name the item is just carried. An unknown name has the same outcome,
        // since the result of EquipItem is not looked at.
        if (equipped != nullptr && equipped[0] != '\0')
            EquipItem(equipped, item);
    }
}

// Creates each skill by its id, then reads the level file, then applies the level from the
// creature file. The order matters, because the level has no values to select until the file is
// read.
void Creature::LoadSkills(XMLNode* root)
{
    XMLNodeList* skills = root->GetChildren("skill");
    for (int i = 0; i < skills->Length(); ++i)
    {
        XMLNode* element = skills->Get(i);
        const char* skillId = element->GetAttribute("id");
        Skill* skill = CreateSkill(skillId);
        // An id that CreateSkill does not know costs only this element; the loop goes on with the
        // next.
        if (skill == nullptr)
        {
            LogWarning("Unknown skill \"%s\" referenced in creature \"%s\"", skillId, mId);
            continue;
        }
        // A skill without its level file has no values to give: a content
        // error of that element alone.
        const char* src = element->GetAttribute("src");
        if (!element->AttributeExists("src") || !skill->LoadLevelFile(src))
        {
            LogError("Failed to load skill levels file \"%s\"", src);
            // The skill joins mSkills only after its level file has loaded, so until then it has
            // no other owner and is deleted here.
            delete skill;
            continue;
        }
        mSkills.Add(skill);
        skill->Load(this, element->GetAttributeInt("level"));
    }
}
