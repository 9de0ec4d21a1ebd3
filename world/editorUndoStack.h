#pragma once

#include "util/array.h"

#include <cstdint>

class EditorAction;
class Terrain;
class World;

// The editor's one linear history. Actions below the cursor are applied;
// those at and above it are the redo tail.
class EditorUndoStack
{
public:
    static constexpr uint32_t kDefaultLimit = 100;

    EditorUndoStack() : mCursor(0), mLimit(kDefaultLimit) {}
    ~EditorUndoStack();
    EditorUndoStack(const EditorUndoStack&) = delete;
    EditorUndoStack& operator=(const EditorUndoStack&) = delete;

    // Takes ownership; the caller has applied the edit or applies it right
    // after. Drops the redo tail, ignores an action the same as the newest
    // applied one and forgets the oldest when the limit is reached.
    void Push(EditorAction* action);
    void Undo();
    void Redo();
    // Deletes every action: the history of one level means nothing on
    // another.
    void Clear();
    // Clears the history when any action in it edits the world or the
    // terrain that is about to go: the history is one line, and the actions
    // after a dropped one would no longer fit the level.
    void ForgetEditsOf(const World* world, const Terrain* terrain);

    uint32_t GetCursor() const { return mCursor; }
    uint32_t GetCount() const { return mActions.Size(); }
    EditorAction* GetAction(uint32_t index) const { return mActions[index]; }

    Array<EditorAction*> mActions;
    uint32_t mCursor;
    uint32_t mLimit;
};
