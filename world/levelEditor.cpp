/*
 * Turns each frame's keys, mouse buttons and mouse ray into edits of the level held by
 * gLevelEditor. One HandleEditorInput gathers the application's devices into an EditorInput; the
 * other applies the general keys, finds the ground under the mouse and passes on to the creature,
 * object or terrain code of the current mode. Placing and deleting objects go through actions on
 * the undo stack, while creatures are added to and removed from the world directly. BeginLevel has
 * to name the world before edits take effect.
 */
#include "world/levelEditor.h"

#include "app/application.h"
#include "creatures/creature.h"
#include "graphics/debugDraw.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/camera.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/editorAction.h"
#include "world/meshPart.h"
#include "world/terrain.h"
#include "world/terrainBrush.h"
#include "world/textureMerger.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

LevelEditor gLevelEditor;

namespace
{
// Key codes of the editor's keys.
constexpr int kKey1 = 0x02;
constexpr int kKeyW = 0x11;
constexpr int kKeyR = 0x13;
constexpr int kKeyT = 0x14;
constexpr int kKeyCtrl = 0x1D;
constexpr int kKeyA = 0x1E;
constexpr int kKeyS = 0x1F;
constexpr int kKeyD = 0x20;
constexpr int kKeyF = 0x21;
constexpr int kKeyK = 0x25;
constexpr int kKeyL = 0x26;
constexpr int kKeyShift = 0x2A;
constexpr int kKeyM = 0x32;
constexpr int kKeyZ = 0x2C;
constexpr int kKeyX = 0x2D;
constexpr int kKeyC = 0x2E;
constexpr int kKeySpace = 0x39;
// The codes of F1 to F5 follow one another, as do those of 1 to 4, so the loops below add an
// offset to the first key of each run.
constexpr int kKeyF1 = 0x3B;
constexpr int kKeyDelete = 0xD3;

constexpr float kTwoPi = 6.2831853f;
constexpr float kHalfPi = 1.5707963f;

// The frame's key and button answers; no device reads as nothing held.
struct Keys
{
    const Keyboard* keyboard;
    const Mouse* mouse;
    bool Down(int key) const { return keyboard != nullptr && keyboard->IsKeyDown(key); }
    bool Pressed(int key) const { return keyboard != nullptr && keyboard->WasKeyPressed(key); }
    bool ButtonDown(int button) const { return mouse != nullptr && mouse->IsButtonDown(button); }
    bool ButtonPressed(int button) const { return mouse != nullptr && mouse->WasButtonPressed(button); }
};

float WrapAngle(float angle)
{
    if (angle < 0.0f)
        angle += kTwoPi;
    else if (angle > kTwoPi)
        angle -= kTwoPi;
    return angle;
}

// The movement of a selected thing this frame, 1 unit per second: W and S
// along the camera's flat forward (up and down with Shift), A and D along its
// flat right.
Vector3 TargetMovement(const Keys& keys, const EditorInput& input)
{
    const float dt = input.mFrameTime;
    Vector3 move(0.0f, 0.0f, 0.0f);
    // Ctrl+S saves, so S does not also move things back while Ctrl is held.
    const bool backwards = keys.Down(kKeyS) && !keys.Down(kKeyCtrl);
    if (keys.Down(kKeyShift))
    {
        if (keys.Down(kKeyW))
            move.y += dt;
        if (backwards)
            move.y -= dt;
    }
    else
    {
        if (keys.Down(kKeyW))
            move += input.mFlatForward * dt;
        if (backwards)
            move -= input.mFlatForward * dt;
    }
    // The directions add up: A with D cancels out, and W with A moves about 1.41 times as far as
    // either alone.
    if (keys.Down(kKeyA))
        move -= input.mFlatRight * dt;
    if (keys.Down(kKeyD))
        move += input.mFlatRight * dt;
    return move;
}

// Compares the distances at which the ray enters the boxes and keeps the nearest. The first hit
// counts whatever its distance, so the starting 0 is never compared. Null when no box is hit.
Creature* PickCreature(World* world, const Ray& ray)
{
    Creature* best = nullptr;
    float bestDistance = 0.0f;
    for (Creature* creature : world->mCreatures)
    {
        float entry = 0.0f;
        if (RayBoxIntersect(ray, creature->GetBoundingBox(), nullptr, &entry, nullptr) &&
            (best == nullptr || entry < bestDistance))
        {
            best = creature;
            bestDistance = entry;
        }
    }
    return best;
}

// An empty list gives the origin instead of a division by zero.
Vector3 MeanPosition(Array<CompoundObject*>& objects)
{
    Vector3 sum(0.0f, 0.0f, 0.0f);
    for (CompoundObject* object : objects)
    {
        sum += object->GetPosition();
    }
    return objects.IsEmpty() ? sum : sum / float(objects.Size());
}

// Particle systems are hit on their box; meshes on their box and then on
// their drawn triangles; other kinds are never hit.
bool PickPart(CompoundObjectPart* part, const Ray& ray, Vector3* hit)
{
    // The hit point is written only when the result is true, so callers must not read it
    // otherwise.
    float entry = 0.0f;
    if (part->mType == CompoundObjectPart::TYPE_PARTICLE_SYSTEM)
    {
        if (!RayBoxIntersect(ray, part->GetBoundingBox(), nullptr, &entry, nullptr))
            return false;
        *hit = ray.mOrigin + ray.mDirection * entry;
        return true;
    }
    if (part->mType != CompoundObjectPart::TYPE_MESH)
        return false;
    auto* mesh = static_cast<MeshPart*>(part);
    if (mesh->mMesh == nullptr || !RayBoxIntersect(ray, part->GetBoundingBox(), nullptr, &entry, nullptr))
        return false;
    Matrix world;
    part->GetWorldMatrix(&world);
    MeshHit meshHit;
    if (RayMeshIntersect(ray, mesh->mMesh, world, &meshHit) == nullptr || !meshHit.mHit)
        return false;
    *hit = meshHit.mPoint;
    return true;
}

// Changes the height only; without a terrain the position stays as it came.
void SetGround(Terrain* terrain, Vector3* position)
{
    if (terrain != nullptr)
    {
        terrain->GetHeight(position, &position->y);
    }
}
} // namespace

LevelEditor::LevelEditor()
    : mWorld(nullptr), mMode(kModeHeight), mPlacing(true), mShowTrueColours(false), mFogEnabled(true), mColourIndex(0),
      mMaterial(0), mSelectedCreature(nullptr), mCreatureGhost(nullptr), mLastRotation(0.0f), mStampCount(0),
      mStampIndex(0), mStampSize(0), mBrushTool(kToolRaiseLower), mFlattenHeight(0), mCurrentStamp(&mStamps[0]),
      mBrushPause(0.0f), mNextObjectNumber(0), mDragging(false), mDragStart{0, 0}, mDragEnd{0, 0},
      mCursorPoint(0.0f, 0.0f, 0.0f), mRenderLayer(0), mButtonHandler(nullptr), mGuiManager(nullptr),
      mMessageHandler(nullptr), mRenderMinimap(nullptr)
{
    // Null names make the delete[] in the destructor and in LoadBrushStamps harmless for stamps
    // that were never loaded.
    memset(mStamps, 0, sizeof(mStamps));
}

LevelEditor::~LevelEditor()
{
    for (BrushStamp& stamp : mStamps)
    {
        delete[] stamp.mName;
        stamp.mName = nullptr;
    }
    mUndoStack.Clear();
    mSelection.FreeBuffer();
    mRectangleCandidates.FreeBuffer();
    mGhosts.FreeBuffer();
}

// Each ghost in the list carries a reference that is given up here. The creature ghost goes the
// same way and its pointer is nulled, so calling this twice does no harm.
void LevelEditor::ReleaseGhosts()
{
    for (CompoundObject* ghost : mGhosts)
    {
        ghost->Release();
    }
    mGhosts.Clear();
    ReleaseCreature(mCreatureGhost);
}

void LevelEditor::ReleaseCreature(Creature*& creature)
{
    if (creature == nullptr)
        return;
    // Its loaded actions hold it through their executor references, as a
    // creature in a world is held until it leaves.
    creature->OnRemovedFromWorld();
    creature->Release();
    creature = nullptr;
}

// Points the editor at another world, or at none with null. The history and the selections refer
// to objects of the world before and are dropped; the ghosts, the mode and the chosen colour and
// material stay.
void LevelEditor::BeginLevel(World* world)
{
    mWorld = world;
    mUndoStack.Clear();
    mNextObjectNumber = 0;
    mSelection.Clear();
    mRectangleCandidates.Clear();
    mSelectedCreature = nullptr;
    mDragging = false;
    // -1 means that no mouse press has begun; ObjectsMode tests for it before it starts a
    // selection rectangle.
    mDragStart[0] = mDragStart[1] = -1.0f;
    mDragEnd[0] = mDragEnd[1] = -1.0f;
    mBrushPause = 0.0f;
}

void LevelEditor::ForgetEditsOf(const World* world, const Terrain* terrain)
{
    mUndoStack.ForgetEditsOf(world, terrain);
    // Null is ruled out first, since an editor without a world would match it.
    if (world != nullptr && world == mWorld)
    {
        // The ghosts were made for that world.
        ReleaseGhosts();
        BeginLevel(nullptr);
    }
}

bool LevelEditor::PickMaterialCell(int column, int row)
{
    // A column above 3 would otherwise spill into the next row: column 4 of row 0 gives 4, which
    // is the first cell of row 1.
    if (column < 0 || column > 3 || row < 0)
    {
        return false;
    }
    const int material = row * 4 + column;
    if (material >= Terrain::kNumMaterials)
    {
        return false;
    }
    mMaterial = uint8_t(material);
    return true;
}

// The size belongs to the editor, not to the stamp, so the newly chosen stamp takes over the
// current one. With no stamps loaded every index is refused.
void LevelEditor::SelectStamp(uint32_t index)
{
    if (index >= mStampCount)
    {
        return;
    }
    mStampIndex = index;
    mStamps[index].mSize = mStampSize;
    mCurrentStamp = &mStamps[index];
}

// Works without loaded stamps as well, because index 0 is a valid place in the array.
void LevelEditor::SelectStampSize(uint32_t size)
{
    if (size > 3)
    {
        return;
    }
    mStampSize = size;
    mStamps[mStampIndex].mSize = size;
    mCurrentStamp = &mStamps[mStampIndex];
}

void LevelEditor::ShowMessage(const char* text)
{
    mLastMessage.Set(text);
    // The text goes through "%s", so a percent sign in it is not read as a format.
    LogInfo("%s", text);
    if (mMessageHandler != nullptr)
        mMessageHandler(text, 0xFFFFFFFF);
}

// The terrain learns from the current mode whether to show walkability, so this has to run after a
// mode change. The flag is set before the whole terrain is marked for renewal.
void LevelEditor::RefreshTerrainColours()
{
    Terrain* terrain = mWorld != nullptr ? mWorld->mTerrain : nullptr;
    if (terrain == nullptr || terrain->sizeX == 0 || terrain->sizeZ == 0)
        return;
    terrain->mShowWalkable = mMode == kModeWalkable;
    terrain->InvalidateRegion(0, 0, terrain->sizeX, terrain->sizeZ);
}

void LevelEditor::PressButton(const char* caption)
{
    // A handler takes over completely, saving included; the rest of the method is for an editor
    // that has none.
    if (mButtonHandler != nullptr)
    {
        mButtonHandler(caption);
        return;
    }
    // Without the editor's windows the keys still switch the editor's state.
    static const struct
    {
        const char* caption;
        int mode;
    } kModes[] = {{"Height", kModeHeight},     {"Material", kModeMaterial}, {"Color", kModeColour},
                  {"Walkable", kModeWalkable}, {"Objects", kModeObjects},   {"Creatures", kModeCreatures}};
    for (const auto& entry : kModes)
    {
        if (strcmp(caption, entry.caption) == 0)
        {
            // A left-over selection would keep the movement keys from flying the camera, so
            // leaving the mode drops it. Pressing the button of the mode already in use keeps it.
            if (mMode == kModeObjects && entry.mode != kModeObjects)
                mSelection.Clear();
            if (mMode == kModeCreatures && entry.mode != kModeCreatures)
                mSelectedCreature = nullptr;
            mMode = entry.mode;
            RefreshTerrainColours();
            return;
        }
    }
    if (strcmp(caption, "Save") == 0)
    {
        if (mWorld != nullptr)
        {
            ShowMessage(mWorld->SaveWorldXml() ? "Saved world"
                                               : "ERROR: Could not save world, files may be write protected");
        }
        return;
    }
    if (strcmp(caption, "Select/Place") == 0)
    {
        mPlacing = !mPlacing;
        // Turning to placing drops both selections; turning back to selecting keeps the ghosts for
        // the next time.
        if (mPlacing)
        {
            mSelection.Clear();
            mSelectedCreature = nullptr;
        }
    }
}

bool LevelEditor::LoadBrushStamps(XMLDocument& document, const TextureData& texels)
{
    // A lock hands out single-byte grey texels as they are and every other
    // layout as four bytes.
    const uint32_t texelBytes = texels.mFormat == TextureFormat::L8 ? 1 : 4;
    const uint32_t width = texels.mWidth;
    const uint32_t height = texels.mHeight;
    const uint32_t pitch = texels.mPitch;
    // Tested before the old stamps are thrown away, so a refused texture leaves them in use. The
    // product is taken in 64 bits so that a large width cannot wrap.
    if (texels.mBits == nullptr || uint64_t(width) * texelBytes > pitch)
    {
        LogError("Brush texture refused: %u texels of %u bytes do not fit its rows of %u bytes", width, texelBytes,
                 pitch);
        return false;
    }
    // The names have to be freed before the memset below wipes their pointers.
    for (BrushStamp& stamp : mStamps)
    {
        delete[] stamp.mName;
    }
    memset(mStamps, 0, sizeof(mStamps));
    mStampCount = 0;
    mStampIndex = 0;
    mCurrentStamp = &mStamps[0];

    XMLNodeList* brushes = document.GetChildren("brush");
    const int count = brushes != nullptr ? brushes->Length() : 0;
    for (int i = 0; i < count; ++i)
    {
        XMLNode* brush = brushes->Get(i);
        const char* name = brush->GetAttribute("name");
        // Goes on instead of stopping, so that each surplus brush gets its own warning.
        if (mStampCount == kMaxStamps)
        {
            LogWarning("Brush \"%s\" refused: the editor holds %u brushes", name != nullptr ? name : "", kMaxStamps);
            continue;
        }
        // A missing attribute reads as -1 and is refused with the negative cells. Cell (2, 0)
        // covers columns 64 to 95 and so needs a texture at least 96 wide and 128 high.
        const int x = brush->AttributeExists("x") ? brush->GetAttributeInt("x") : -1;
        const int y = brush->AttributeExists("y") ? brush->GetAttributeInt("y") : -1;
        // A stamp is a cell 32 texels wide and 128 high, its four sizes
        // stacked from the top.
        if (x < 0 || y < 0 || uint64_t(x) * 32 + 32 > width || uint64_t(y) * 128 + 128 > height)
        {
            LogWarning("Brush \"%s\" refused: its cell (%d, %d) lies outside the brush texture",
                       name != nullptr ? name : "", x, y);
            continue;
        }
        BrushStamp& stamp = mStamps[mStampCount];
        // A copy of its own, because the stamps outlive the document that LoadBrushes reads from.
        stamp.mName = StringDuplicate(name != nullptr ? name : "");
        for (int k = 0; k < 4; ++k)
        {
            for (int r = 0; r < 32; ++r)
            {
                // The pitch counts bytes and may be larger than the row's texels. In cell row 0,
                // row 5 of size 2 is texture row 2 * 32 + 5 = 69.
                const uint8_t* row = texels.mBits + size_t(128 * y + 32 * k + r) * pitch + size_t(32 * x) * texelBytes;
                for (int c = 0; c < 32; ++c)
                {
                    // Of a four-byte texel only the first byte is taken, which is enough for a
                    // grey picture.
                    stamp.mLevels[k][r][c] = row[size_t(c) * texelBytes];
                }
            }
        }
        // Counted only once the stamp is filled; refused brushes leave no gap, so the index
        // follows the accepted ones and not the file's.
        ++mStampCount;
    }
    mCurrentStamp = &mStamps[0];
    return true;
}

// Reads the list first and then the texture, which is needed only while its texels are copied.
// Every way out after GetTexture succeeds gives the texture back, and a successful lock is undone
// before that.
bool LevelEditor::LoadBrushes(Device3D* device, const char* texturePath, const char* xmlPath)
{
    XMLDocument document;
    if (!document.Load(xmlPath))
    {
        return false;
    }
    if (device == nullptr)
    {
        return false;
    }
    Texture* texture = device->GetTexture(texturePath, 1);
    if (texture == nullptr)
    {
        return false;
    }
    TextureData data;
    if (!texture->Lock(data, 0, nullptr))
    {
        device->Release(texture);
        return false;
    }
    const bool loaded = LoadBrushStamps(document, data);
    texture->UnLock();
    device->Release(texture);
    return loaded;
}

// The ghosts get the palette's current colour at the moment of placing. Their list is not emptied
// here, so the next click can place the group again.
void EditorPlaceObjects(Array<CompoundObject*>& ghosts)
{
    if (ghosts.IsEmpty() || gLevelEditor.mWorld == nullptr)
    {
        return;
    }
    auto* action = new PlaceObjectsAction(gLevelEditor.mWorld);
    for (CompoundObject* ghost : ghosts)
    {
        ghost->mColorIndex = gLevelEditor.mColourIndex;
        action->AddObject(ghost);
    }
    // The edit is applied before the push, because Push may delete the action at once as a repeat
    // of the newest one. The pointer must not be used after it.
    action->Redo();
    gLevelEditor.mUndoStack.Push(action);
}

// The given list is left as it is; callers that pass the selection clear it afterwards, so it does
// not keep pointing at deleted objects.
void EditorDeleteObjects(Array<CompoundObject*>& objects)
{
    if (objects.IsEmpty() || gLevelEditor.mWorld == nullptr)
    {
        return;
    }
    auto* action = new DeleteObjectsAction(gLevelEditor.mWorld);
    for (CompoundObject* object : objects)
    {
        action->AddObject(object);
    }
    action->Redo();
    gLevelEditor.mUndoStack.Push(action);
}

CompoundObject* PickCompoundObject(const Ray& ray)
{
    World* world = gLevelEditor.mWorld;
    if (world == nullptr)
    {
        return nullptr;
    }
    // Distances are compared squared, which saves the root: 1e8 stands for a reach of 10000 units.
    float best = 1e8f;
    CompoundObject* result = nullptr;
    for (WorldObject* object : world->mObjects)
    {
        // The cast below is right only for this type, so other objects are skipped first.
        if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        {
            continue;
        }
        auto* compound = static_cast<CompoundObject*>(object);
        // The nearest hit among all the parts of all the objects decides, so an object behind
        // another is not picked through it unless its hit point is nearer.
        for (CompoundObjectPart* part : compound->mParts)
        {
            Vector3 hit;
            if (!PickPart(part, ray, &hit))
            {
                continue;
            }
            const Vector3 offset = hit - ray.mOrigin;
            const float d = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
            if (d < best)
            {
                best = d;
                result = compound;
            }
        }
    }
    return result;
}

namespace
{
// Replaces the ghosts with fresh copies made from each selected object's file, position and
// rotation. The colour is not copied, since EditorPlaceObjects sets it. With nothing selected the
// old ghosts still go, but the editor does not switch to placing.
void CopySelectionToGhosts(LevelEditor& editor)
{
    for (CompoundObject* ghost : editor.mGhosts)
    {
        ghost->Release();
    }
    editor.mGhosts.Clear();
    for (CompoundObject* object : editor.mSelection)
    {
        auto* copy = new CompoundObject(object->mWorld);
        if (object->mFileName != nullptr)
        {
            copy->LoadFile(object->mFileName);
        }
        const Vector3 position = object->GetPosition();
        copy->SetPosition(position.x, position.y, position.z);
        copy->mRotation = object->mRotation;
        // The list keeps the reference that came with new; ReleaseGhosts or the next copy gives it
        // up.
        editor.mGhosts.Add(copy);
        editor.mPlacing = true;
    }
}

// Works on one target: the ghost while placing, the selected creature otherwise. Both are moved
// and turned by the same keys.
void CreaturesMode(LevelEditor& editor, const EditorInput& input, const Keys& keys, const Ray& ray)
{
    World* world = editor.mWorld;
    Creature* target = editor.mCreatureGhost;
    if (!editor.mPlacing)
    {
        if (keys.ButtonPressed(0))
        {
            Creature* picked = PickCreature(world, ray);
            // A second click on the selected creature lets it go, while a click that hits no
            // creature keeps the selection.
            if (picked != nullptr)
            {
                editor.mSelectedCreature = picked == editor.mSelectedCreature ? nullptr : picked;
            }
        }
        target = editor.mSelectedCreature;
    }
    if (target == nullptr)
    {
        return;
    }
    if (editor.mPlacing && keys.ButtonPressed(0))
    {
        auto* creature = new Creature(world);
        // A file that does not load still places the creature: the level
        // keeps its file name, and the loader has said what went wrong.
        creature->Load(target->mFileName);
        creature->SetPosition(target->GetPosition());
        creature->SetRotation(target->mRotation);
        world->AddObject(creature);
        // Gives up the reference from new, which leaves the creature to the world it was added to.
        creature->Release();
    }
    Vector3 position = target->GetPosition() + TargetMovement(keys, input);
    if (keys.Down(kKeyR))
    {
        target->mRotation =
            WrapAngle(target->mRotation + (keys.Down(kKeyShift) ? -input.mFrameTime : input.mFrameTime));
    }
    // Runs after the movement, so on a terrain the ground decides the height and moving up or down
    // with Shift has no lasting effect on creatures.
    SetGround(world->mTerrain, &position);
    target->SetPosition(position);
    if (!editor.mPlacing && keys.Pressed(kKeyDelete) && editor.mSelectedCreature != nullptr)
    {
        // Through the world's own removal, so that the creature leaves its
        // team and the world's lists and its last reference goes.
        world->RemoveObject(editor.mSelectedCreature);
        editor.mSelectedCreature = nullptr;
    }
}

// Selects by click or rectangle, copies, cuts and deletes while selecting, and places the ghosts
// on a click while placing. Afterwards whichever group is being worked on, the ghosts or the
// selection, is moved and turned as one.
void ObjectsMode(LevelEditor& editor, const EditorInput& input, const Keys& keys, const Ray& ray)
{
    const bool ctrl = keys.Down(kKeyCtrl);
    const bool shift = keys.Down(kKeyShift);
    if (!editor.mPlacing)
    {
        if (ctrl && (keys.Pressed(kKeyC) || keys.Pressed(kKeyX)))
        {
            // The copies are made from the originals, so this has to come before a cut deletes
            // them. It also switches to placing, which the rest of this branch does not look at
            // again but the choice of the working group below does.
            CopySelectionToGhosts(editor);
            if (keys.Pressed(kKeyX))
            {
                EditorDeleteObjects(editor.mSelection);
                editor.mSelection.Clear();
            }
        }
        if (keys.ButtonPressed(0))
        {
            CompoundObject* picked = PickCompoundObject(ray);
            if (picked != nullptr)
            {
                editor.mShowTrueColours = false;
                // Noted before the selection is cleared. A plain click on an object already
                // selected therefore ends with nothing selected, and one on any other object with
                // only that one.
                const bool selected = editor.mSelection.Contains(picked);
                if (!ctrl)
                {
                    editor.mSelection.Clear();
                    if (!selected)
                    {
                        editor.mSelection.Add(picked);
                        // The palette takes on the colour of the object picked alone.
                        editor.mColourIndex = picked->mColorIndex;
                    }
                }
                else if (selected)
                {
                    editor.mSelection.Remove(picked);
                }
                else
                {
                    editor.mSelection.Add(picked);
                }
            }
            // Each press is a possible start of a rectangle, even one that picked an object.
            editor.mDragStart[0] = editor.mDragEnd[0] = input.mMouseX;
            editor.mDragStart[1] = editor.mDragEnd[1] = input.mMouseY;
            editor.mDragging = false;
        }
        if (keys.ButtonDown(0))
        {
            // The threshold keeps a slightly shaky click from becoming a rectangle; once it is
            // passed, the drag lasts until the release. A button already held without a press seen
            // here leaves the start at -1 and draws nothing.
            if (!editor.mDragging && editor.mDragStart[0] != -1.0f &&
                (std::fabs(input.mMouseX - editor.mDragStart[0]) > LevelEditor::kDragThreshold ||
                 std::fabs(input.mMouseY - editor.mDragStart[1]) > LevelEditor::kDragThreshold))
            {
                editor.mDragging = true;
            }
            if (editor.mDragging)
            {
                editor.mDragEnd[0] = input.mMouseX;
                editor.mDragEnd[1] = input.mMouseY;
                const float rectangle[4] = {editor.mDragStart[0], editor.mDragStart[1], editor.mDragEnd[0],
                                            editor.mDragEnd[1]};
                DebugDraw::AddRectangle(rectangle, 0xFFFFFFFF);
            }
        }
        else
        {
            if (editor.mDragging)
            {
                // A plain drag replaces the selection, one with Ctrl adds to it.
                if (!ctrl)
                {
                    editor.mSelection.Clear();
                }
                // The candidates have to be gathered before this frame's input, as
                // HandleEditorInput empties the list after each run.
                for (CompoundObject* candidate : editor.mRectangleCandidates)
                {
                    // An object listed twice would be moved and turned twice a frame.
                    if (!editor.mSelection.Contains(candidate))
                    {
                        editor.mSelection.Add(candidate);
                    }
                }
            }
            editor.mDragging = false;
            editor.mDragStart[0] = editor.mDragStart[1] = -1.0f;
            editor.mDragEnd[0] = editor.mDragEnd[1] = -1.0f;
        }
        if (keys.Pressed(kKeyDelete))
        {
            EditorDeleteObjects(editor.mSelection);
            editor.mSelection.Clear();
        }
    }
    else if (keys.ButtonPressed(0))
    {
        EditorPlaceObjects(editor.mGhosts);
    }

    // A reference to the editor's own list, chosen only now because a copy above may have switched
    // to placing.
    Array<CompoundObject*>& working = editor.mPlacing ? editor.mGhosts : editor.mSelection;
    if (working.IsEmpty())
    {
        return;
    }
    float step = 0.0f;
    // R held turns by one radian a second, and Ctrl+R by a quarter turn for each press; Shift
    // reverses both.
    if (keys.Down(kKeyR) && !ctrl)
        step = shift ? -input.mFrameTime : input.mFrameTime;
    else if (keys.Pressed(kKeyR) && ctrl)
        step = shift ? -kHalfPi : kHalfPi;

    const Vector3 movement = TargetMovement(keys, input);
    // The group turns about its own mean, which moves with it.
    const Vector3 mean = MeanPosition(working) + movement;
    const float c = std::cos(step);
    const float s = std::sin(step);
    for (CompoundObject* object : working)
    {
        Vector3 position = object->GetPosition() + movement;
        object->SetPosition(position.x, position.y, position.z);
        // Without a turn the move alone is enough, and the stored angles are not touched.
        if (step == 0.0f)
        {
            continue;
        }
        object->mRotation.y = WrapAngle(object->mRotation.y + step);
        // After the loop this holds the angle of the last object in the group.
        editor.mLastRotation = object->mRotation.y;
        // The offset turns the way the object's own yaw turns its model (the
        // yaw of MatrixRotationYawPitchRoll), so the group keeps its layout
        // as seen from each of its objects.
        const Vector3 offset = position - mean;
        // For a quarter turn c is 0 and s is 1, so an object 2 units along x from the mean ends 2
        // units along negative z. The height difference is kept.
        const Vector3 turned(offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c);
        position = mean + turned;
        object->SetPosition(position.x, position.y, position.z);
        object->UpdateTransform();
    }
}

// Looks at held buttons, not at presses, so a stroke goes on from frame to frame while the button
// is down. The left button applies the mode's main brush; the right one has an effect only for
// walkability and for lowering.
void TerrainStroke(LevelEditor& editor, const Keys& keys, const Vector3& hit)
{
    Terrain* terrain = editor.mWorld->mTerrain;
    switch (editor.mMode)
    {
    case LevelEditor::kModeWalkable:
        if (keys.ButtonDown(0))
            ApplyTerrainBrush(terrain, &hit, BRUSH_WALKABLE);
        if (keys.ButtonDown(1))
            ApplyTerrainBrush(terrain, &hit, BRUSH_NOT_WALKABLE);
        break;
    case LevelEditor::kModeHeight:
        if (editor.mBrushTool == LevelEditor::kToolRaiseLower)
        {
            if (keys.ButtonDown(0))
                ApplyTerrainBrush(terrain, &hit, BRUSH_RAISE);
            if (keys.ButtonDown(1))
                ApplyTerrainBrush(terrain, &hit, BRUSH_LOWER);
        }
        else if (editor.mBrushTool == LevelEditor::kToolFlatten)
        {
            float height;
            if (keys.ButtonDown(0))
            {
                if (terrain != nullptr && terrain->GetHeight(&hit, &height))
                {
                    // The height is stored in hundredths and held to the range of 16 bits: 12.5
                    // becomes 1250, and anything above 327.67 stays at 32767. It is taken anew
                    // each frame before the stroke; when no height is found the last one stays.
                    editor.mFlattenHeight = int16_t(std::clamp(height * 100.0f, -32768.0f, 32767.0f));
                }
                ApplyTerrainBrush(terrain, &hit, BRUSH_FLATTEN);
            }
        }
        else if (editor.mBrushTool == LevelEditor::kToolSmooth && keys.ButtonDown(0))
        {
            ApplyTerrainBrush(terrain, &hit, BRUSH_SMOOTH);
        }
        break;
    case LevelEditor::kModeColour:
        if (keys.ButtonDown(0))
            ApplyTerrainBrush(terrain, &hit, BRUSH_PAINT_COLOUR);
        break;
    case LevelEditor::kModeMaterial:
        if (keys.ButtonDown(0))
            ApplyTerrainBrush(terrain, &hit, BRUSH_PAINT_COLOUR_AND_MATERIAL);
        break;
    // Objects and creatures have their own handlers and never paint.
    default:
        break;
    }
}

// R and T step to the previous and the next stamp, 1 to 4 choose the size. At either end of the
// list the stamp stays but its name is still shown.
void StampKeys(LevelEditor& editor, const Keys& keys)
{
    bool changed = false;
    if (keys.Pressed(kKeyR))
    {
        if (editor.mStampIndex > 0)
            editor.SelectStamp(editor.mStampIndex - 1);
        changed = true;
    }
    if (keys.Pressed(kKeyT))
    {
        // Written as a sum so that a count of 0 does not wrap, as mStampCount - 1 would.
        if (editor.mStampIndex + 1 < editor.mStampCount)
            editor.SelectStamp(editor.mStampIndex + 1);
        changed = true;
    }
    for (uint32_t size = 0; size < 4; ++size)
    {
        // Key 1 gives size 0 and key 4 size 3.
        if (keys.Pressed(kKey1 + int(size)))
        {
            editor.SelectStampSize(size);
            changed = true;
        }
    }
    if (changed)
    {
        if (keys.Pressed(kKeyR) || keys.Pressed(kKeyT))
            editor.mStamps[editor.mStampIndex].mSize = editor.mStampSize;
        editor.mCurrentStamp = &editor.mStamps[editor.mStampIndex];
        char text[160];
        // A long name is cut to fit the buffer, closing zero included.
        snprintf(text, sizeof(text), "Changed brush \"%s\", size %u",
                 editor.mCurrentStamp->mName != nullptr ? editor.mCurrentStamp->mName : "",
                 editor.mCurrentStamp->mSize);
        editor.ShowMessage(text);
    }
}
} // namespace

// The order matters: the ghosts follow the mouse before the mode's code runs, so a click places
// them where they are shown, and the selection is settled before the movement keys are given to
// the camera. A given ray is used in place of the one through the mouse.
void HandleEditorInput(const EditorInput& input, const Ray* mouseRay)
{
    LevelEditor& editor = gLevelEditor;
    World* world = editor.mWorld;
    const Keys keys{input.mKeyboard, input.mMouse};
    const bool ctrl = keys.Down(kKeyCtrl);
    const bool shift = keys.Down(kKeyShift);

    if (keys.Pressed(kKeyF))
        editor.mFogEnabled = !editor.mFogEnabled;
    if (keys.Pressed(kKeyM) && editor.mRenderMinimap != nullptr && world != nullptr)
        editor.mRenderMinimap();
    if (keys.Pressed(kKeyK))
        GenerateWalkableTexture(input.mDevice);
    if (ctrl && keys.Pressed(kKeyS))
        editor.PressButton("Save");
    static const char* const kModeButtons[] = {"Height", "Material", "Color", "Objects", "Creatures"};
    for (int i = 0; i < 5; ++i)
    {
        // The captions follow the keys in order: F1 is Height and F5 Creatures.
        if (keys.Pressed(kKeyF1 + i))
            editor.PressButton(kModeButtons[i]);
    }

    // Counts down by the frame's time and stops at 0.
    editor.mBrushPause = std::max(0.0f, editor.mBrushPause - input.mFrameTime);

    // While the mouse is busy with the interface nothing in the level is picked, placed or
    // painted; the keys outside this block still work.
    if (!input.mGuiInteraction && world != nullptr)
    {
        Ray ray{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)};
        if (mouseRay != nullptr)
            ray = *mouseRay;
        else if (input.mDevice != nullptr)
            MouseToRay(input.mDevice, input.mMouseX, input.mMouseY, 1.0f, 1, &ray.mOrigin, &ray.mDirection);
        // A point far out serves as the start value for a ray that meets no ground. The mode's
        // code below gets the point either way.
        Vector3 hit(50000.0f, 0.0f, 50000.0f);
        const bool onTerrain = world->mTerrain != nullptr &&
                               world->mTerrain->PickRay(ray.mOrigin, ray.mOrigin + ray.mDirection * 200.0f, &hit);
        editor.mCursorPoint = hit;

        if (editor.mPlacing && !editor.mGhosts.IsEmpty() && onTerrain)
        {
            const Vector3 mean = MeanPosition(editor.mGhosts);
            for (CompoundObject* ghost : editor.mGhosts)
            {
                // Shifts the group so that its mean lies under the mouse and its layout stays:
                // ghosts at x 10 and 14 with the mouse at 100 go to 98 and 102.
                const Vector3 position = hit + ghost->GetPosition() - mean;
                ghost->SetPosition(position.x, position.y, position.z);
            }
        }
        if (editor.mCreatureGhost != nullptr)
        {
            editor.mCreatureGhost->SetPosition(hit);
        }
        // A vertical line through the sample under the mouse shows where a
        // brush would land.
        uint32_t sx, sz;
        if (onTerrain && world->mTerrain->WorldToSample(hit, &sx, &sz))
        {
            // Samples lie 2 units apart and their rows run towards negative z, so sample (5, 3)
            // stands at x 10, z -6.
            DebugDraw::AddLine(2.0f * float(sx), -1000.0f, -2.0f * float(sz), 2.0f * float(sx), 1000.0f,
                               -2.0f * float(sz), 0xFFFFFFFF, 0xFFFFFFFF);
        }

        if (editor.mMode == LevelEditor::kModeCreatures)
            CreaturesMode(editor, input, keys, ray);
        else if (editor.mMode == LevelEditor::kModeObjects)
            ObjectsMode(editor, input, keys, ray);
        else
            TerrainStroke(editor, keys, hit);
    }

    // Emptied only after ObjectsMode has had the chance to take them, and also in frames where the
    // interface held the mouse.
    editor.mRectangleCandidates.Clear();

    // Comes after the mode's code, so the switch shows its effect there from the next frame on.
    if (keys.Pressed(kKeySpace))
        editor.PressButton("Select/Place");
    if (ctrl && keys.Pressed(kKeyZ))
    {
        if (shift)
            editor.mUndoStack.Redo();
        else
            editor.mUndoStack.Undo();
    }

    // W, A, S and D move the selection when there is one, so the camera flies only when nothing is
    // selected.
    if (editor.mSelection.IsEmpty() && editor.mSelectedCreature == nullptr && input.mCameraTarget != nullptr)
    {
        // 5 units a second, or 20 with Shift.
        const float speed = (shift ? 20.0f : 5.0f) * input.mFrameTime;
        Vector3& target = *input.mCameraTarget;
        if (keys.Down(kKeyW))
            target += input.mFlatForward * speed;
        if (keys.Down(kKeyS) && !ctrl)
            target -= input.mFlatForward * speed;
        if (keys.Down(kKeyD))
            target += input.mFlatRight * speed;
        if (keys.Down(kKeyA))
            target -= input.mFlatRight * speed;
    }

    // Relies on the order of the mode constants: the modes up to walkable use the stamps. In the
    // others R turns things and must not change the stamp.
    if (editor.mMode <= LevelEditor::kModeWalkable)
    {
        StampKeys(editor, keys);
    }

    if (keys.Pressed(kKeyL))
    {
        if (!editor.mSelection.IsEmpty())
        {
            // Each object's lock is flipped on its own, so a mixed selection swaps its locked and
            // unlocked ones.
            for (CompoundObject* object : editor.mSelection)
            {
                object->mPositionLocked = !object->mPositionLocked;
                object->UpdateTransform();
            }
            return;
        }
        static const char* const kLayers[] = {"Render layer: default", "Render layer: walkable",
                                              "Render layer: collision"};
        // Runs through 0, 1, 2 and back to 0; the 3 has to match the number of texts above.
        editor.mRenderLayer = (editor.mRenderLayer + 1) % 3;
        editor.ShowMessage(kLayers[editor.mRenderLayer]);
    }
}

// The form for the running game: fills the input from the application and works on a copy of the
// camera's target, which is put back afterwards.
void HandleEditorInput()
{
    EditorInput input;
    input.mKeyboard = gApplication.mKeyboard;
    input.mMouse = gApplication.mMouse;
    input.mMouseX = float(gApplication.mMouseX);
    input.mMouseY = float(gApplication.mMouseY);
    input.mFrameTime = gApplication.mLastFrameTime;
    input.mDevice = gApplication.mDevice;
    input.mGuiInteraction = gLevelEditor.mGuiManager != nullptr && gLevelEditor.mGuiManager->InteractionOccured();
    // The flight keys move the game camera's target.
    Camera* camera = GetGameCamera();
    Vector3 target;
    if (camera != nullptr)
    {
        input.mFlatForward = camera->GetFlatForward();
        input.mFlatRight = camera->GetFlatRight();
        target = camera->GetTarget();
        // Stays unset without a camera, which switches the flight keys off.
        input.mCameraTarget = &target;
    }
    HandleEditorInput(input);
    // The camera is looked up again, so that the target is written back only if the same one is
    // still in use after the input was handled.
    if (camera != nullptr && GetGameCamera() == camera)
        camera->SetTarget(target);
}

// Writes one texel for each terrain sample, its brightness telling how much of the sample's square
// can be walked on. Needs a world with a terrain that has its heights; the result is false when
// any of these is missing or the file cannot be written.
bool GenerateWalkableTexture(Device3D* device)
{
    World* world = gLevelEditor.mWorld;
    if (world == nullptr || world->mTerrain == nullptr || world->mTerrain->mHeights == nullptr)
    {
        return false;
    }
    // The name becomes part of the file's path, so it is checked before anything is computed.
    if (!World::IsValidLevelName(world->mLevelName))
    {
        LogError("Walkable texture not written: the level name \"%s\" is refused", world->mLevelName);
        return false;
    }
    const Terrain& terrain = *world->mTerrain;
    // The loaded grid would answer with what the file says now; the new
    // file must come from the meshes and the terrain.
    WalkableGrid* grid = world->mWalkableGrid;
    // Taken away only for the computation. Nothing may return before the grid is put back below,
    // or the world would lose it.
    world->mWalkableGrid = nullptr;
    Texture texture(terrain.sizeX, terrain.sizeZ, device, 13);
    TextureData data;
    bool written = false;
    if (texture.Lock(data, 0))
    {
        for (uint32_t z = 0; z < terrain.sizeZ; ++z)
        {
            for (uint32_t x = 0; x < terrain.sizeX; ++x)
            {
                uint32_t count = 0;
                for (int i = 0; i < 16; ++i)
                {
                    for (int j = 0; j < 16; ++j)
                    {
                        // Sixteen steps of an eighth, from 0 to 1.875, cover the 2 units between
                        // neighbouring samples in both directions, which makes 256 test points.
                        const Vector3 point(2.0f * x + i / 8.0f, 0.0f, -2.0f * z - j / 8.0f);
                        count += world->IsWalkable(point) ? 1 : 0;
                    }
                }
                // All 256 points walkable would not fit in a byte, so the count is held at 255. A
                // half-walkable square gives 128 and the grey 0xFF808080.
                const uint32_t c = std::min(count, 255u);
                SetTexturePixel(data, x, z, 0xFF000000u | (c << 16) | (c << 8) | c);
            }
        }
        texture.UnLock();
        String path;
        path.Set("levels/");
        path.Append(world->mLevelName);
        path.Append("/walkable.dds");
        written = texture.Save(path.GetText());
    }
    // Put back whether or not the lock and the save succeeded.
    world->mWalkableGrid = grid;
    if (!written)
    {
        LogError("Walkable texture could not be written for level %s", world->mLevelName);
        return false;
    }
    gLevelEditor.ShowMessage("Generated Walkable.dds");
    return true;
}
