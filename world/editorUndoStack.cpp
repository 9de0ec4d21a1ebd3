/*
 * Owns the editor's actions in one array with a cursor between the applied and the undone ones.
 * Undo steps back and then undoes, Redo redoes and then steps forward, and Push cuts the undone
 * tail before it adds.
 */
#include "world/editorUndoStack.h"

#include "world/editorAction.h"

EditorUndoStack::~EditorUndoStack()
{
    Clear();
    mActions.FreeBuffer();
}

void EditorUndoStack::Clear()
{
    for (EditorAction* action : mActions)
    {
        delete action;
    }
    mActions.Clear();
    mCursor = 0;
}

void EditorUndoStack::ForgetEditsOf(const World* world, const Terrain* terrain)
{
    for (EditorAction* action : mActions)
    {
        if (action->Edits(world, terrain))
        {
            // Clear empties the array this loop walks, so the return has to follow at once.
            Clear();
            return;
        }
    }
}

void EditorUndoStack::Push(EditorAction* action)
{
    if (action == nullptr)
    {
        return;
    }
    while (mActions.Size() > mCursor)
    {
        delete mActions[mActions.Size() - 1];
        mActions.RemoveAt(mActions.Size() - 1);
    }
    if (mCursor > 0 && mActions[mCursor - 1]->IsSameAs(*action))
    {
        delete action;
        return;
    }
    // The tail is gone, so the cursor equals the size and moves down with the dropped entry. A
    // limit of 0 means no limit.
    if (mLimit > 0 && mCursor >= mLimit)
    {
        delete mActions[0];
        mActions.RemoveAt(0);
        --mCursor;
    }
    mActions.Add(action);
    ++mCursor;
}

void EditorUndoStack::Undo()
{
    if (mCursor == 0)
    {
        return;
    }
    --mCursor;
    mActions[mCursor]->Undo();
}

void EditorUndoStack::Redo()
{
    if (mCursor >= mActions.Size())
    {
        return;
    }
    mActions[mCursor]->Redo();
    ++mCursor;
}
