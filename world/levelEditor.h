#pragma once

#include "platform/graphics/geometry.h"
#include "util/array.h"
#include "util/math/vector3.h"
#include "util/string.h"
#include "world/editorUndoStack.h"

#include <cstdint>

class CompoundObject;
class Creature;
class Device3D;
class GUIManager2;
class Keyboard;
class Mouse;
class Terrain;
struct TextureData;
class World;
class XMLDocument;

// One brush shape in four sizes: mLevels[size][x offset][z offset] is the
// strength the brush adds at that sample around the stroke's centre.
struct BrushStamp
{
    uint8_t mLevels[4][32][32];
    // Owned copy of the name in the brush file; null for an empty slot.
    char* mName;
    // The size last chosen while this stamp was current.
    uint32_t mSize;
};

// The level editor's whole state: the editing mode, the palette colour and
// terrain material, the object selection, what waits to be placed, the undo
// history, the brush stamps and the brush settings. The terrain brush and
// the renderer read it; the editor's input step and its windows change it.
class LevelEditor
{
public:
    static constexpr int kModeHeight = 0;
    static constexpr int kModeMaterial = 1;
    static constexpr int kModeColour = 2;
    static constexpr int kModeWalkable = 3;
    static constexpr int kModeObjects = 4;
    static constexpr int kModeCreatures = 6;

    static constexpr int kToolRaiseLower = 0;
    static constexpr int kToolSmooth = 1;
    static constexpr int kToolFlatten = 2;

    static constexpr uint32_t kMaxStamps = 64;
    // Seconds between two height strokes of a held button.
    static constexpr float kStrokePause = 0.1f;
    // Mouse travel in pixels (on either axis) before a press becomes a
    // rectangle drag.
    static constexpr float kDragThreshold = 3.0f;

    LevelEditor();
    ~LevelEditor();
    LevelEditor(const LevelEditor&) = delete;
    LevelEditor& operator=(const LevelEditor&) = delete;

    // Fills the stamp table from the brush list and the stamp texture; false
    // when either cannot be read. A list of more stamps than the table holds
    // loads the first kMaxStamps and logs the rest as refused.
    bool LoadBrushes(Device3D* device, const char* texturePath, const char* xmlPath);
    // The same from a parsed brush list and the locked stamp texture: the
    // first byte of each texel is the strength, whether the texel is one
    // byte (L8) or four. Stamps whose cell lies outside the texture are
    // refused with a log line; texels of a layout it cannot read refuse the
    // whole texture.
    bool LoadBrushStamps(XMLDocument& document, const TextureData& texels);

    // Starts work on a level that was just opened (or on none): its world
    // replaces the previous one, and the history, the object numbers, the
    // selection and the placing state of the previous level are forgotten,
    // since they name samples and objects of that level only.
    void BeginLevel(World* world);
    // Called by a client or editor world and by a terrain as they are
    // destroyed (either may be null): the history that edits them goes, and
    // when the world is the edited one, the editor lets go of it as well.
    void ForgetEditsOf(const World* world, const Terrain* terrain);

    // The material picker: cell (column, row) of the four-wide material
    // window stands for material row x 4 + column. Only cells of the
    // terrain's materials are taken; false changes nothing.
    bool PickMaterialCell(int column, int row);

    // The stamp keys and the brush window: select the stamp or the size and
    // make the selected stamp current. Out-of-range requests change nothing.
    void SelectStamp(uint32_t index);
    void SelectStampSize(uint32_t size);

    // The editor's buttons by caption ("Height", "Material", "Color",
    // "Walkable", "Objects", "Creatures", "Select/Place", "Save"): through
    // the editor's windows when they are up, else the mode and placing
    // switches directly.
    void PressButton(const char* caption);
    // A line for the editor's message log (also written to the program log).
    void ShowMessage(const char* text);
    // The edited terrain draws walkability in walkable mode and its colours
    // otherwise; every patch is built again in the colours of the mode.
    void RefreshTerrainColours();

    void ClearSelection() { mSelection.Clear(); }
    bool IsSelected(CompoundObject* object) const { return mSelection.Contains(object); }
    // Releases every ghost object and the creature ghost.
    void ReleaseGhosts();
    // Lets go of a creature that is in no world (a ghost) and clears the pointer.
    static void ReleaseCreature(Creature*& creature);

    World* mWorld;
    int mMode;
    bool mPlacing;
    bool mShowTrueColours;
    bool mFogEnabled;
    uint8_t mColourIndex;
    uint8_t mMaterial;
    // No references held.
    Array<CompoundObject*> mSelection;
    Array<CompoundObject*> mRectangleCandidates;
    // One reference each, not registered in the world.
    Array<CompoundObject*> mGhosts;
    Creature* mSelectedCreature;
    // Owned, not in the world.
    Creature* mCreatureGhost;
    float mLastRotation;
    EditorUndoStack mUndoStack;
    BrushStamp mStamps[kMaxStamps];
    uint32_t mStampCount;
    uint32_t mStampIndex;
    uint32_t mStampSize;
    uint32_t mBrushTool;
    int16_t mFlattenHeight;
    BrushStamp* mCurrentStamp;
    float mBrushPause;
    uint32_t mNextObjectNumber;
    bool mDragging;
    float mDragStart[2];
    float mDragEnd[2];
    Vector3 mCursorPoint;
    // The renderer's layer switch (0 default, 1 walkable, 2 collision) that
    // L advances while nothing is selected.
    int mRenderLayer;
    // Installed by the editor's windows: presses one of their buttons.
    void (*mButtonHandler)(const char* caption);
    // The GUI whose interaction keeps the mouse from the world this frame.
    GUIManager2* mGuiManager;
    // Installed by the client: puts a line into the on-screen message log.
    void (*mMessageHandler)(const char* text, uint32_t colour);
    // Installed by the client's renderer: renders the level's map picture
    // (the M key).
    void (*mRenderMinimap)();
    String mLastMessage;
};

extern LevelEditor gLevelEditor;

// What one frame of editor input reads: the devices, the mouse position in
// client pixels, the frame time, the device that makes the mouse ray, and
// whether the editor's windows took the mouse this frame.
struct EditorInput
{
    Keyboard* mKeyboard = nullptr;
    Mouse* mMouse = nullptr;
    float mMouseX = 0.0f;
    float mMouseY = 0.0f;
    float mFrameTime = 0.0f;
    Device3D* mDevice = nullptr;
    bool mGuiInteraction = false;
    // The camera's forward and right directions flattened to the ground,
    // and its target point, which the flight keys move (null: no camera).
    Vector3 mFlatForward = Vector3(0.0f, 0.0f, 1.0f);
    Vector3 mFlatRight = Vector3(1.0f, 0.0f, 0.0f);
    Vector3* mCameraTarget = nullptr;
};

// The editor's per-frame step, on the application's devices.
void HandleEditorInput();
// The same on given input (the ray comes from the device unless one is given).
void HandleEditorInput(const EditorInput& input, const Ray* mouseRay = nullptr);

// Places copies of the ghosts in the world through an undoable action.
void EditorPlaceObjects(Array<CompoundObject*>& ghosts);
// Deletes the objects from the world through an undoable action; the
// caller empties the selection.
void EditorDeleteObjects(Array<CompoundObject*>& objects);
// Writes levels/<level name>/walkable.dds for the editor's world: per
// terrain sample, how many of 256 points over its cell a creature may stand
// on (255 for all of them), answered from the object meshes and the
// terrain's walkable layer rather than the loaded walkable grid. False when
// there is no level or the file cannot be written.
bool GenerateWalkableTexture(Device3D* device);
// The compound object of the editor's world hit nearest to the ray's origin.
CompoundObject* PickCompoundObject(const Ray& ray);
