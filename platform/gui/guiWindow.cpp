/*
 * Draws a framed window that clips its children and can be dragged by its title bar.
 * LoadWindowStyle supplies the frame and, where none is set, the title bar. A press on the bar
 * starts a drag, each mouse move shifts the element chosen by GetDragTarget, and the end of the
 * capture stops it.
 */
#include "platform/gui/guiWindow.h"

#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "util/log.h"
#include "util/xmlDocument.h"

GUIWindow::GUIWindow(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(true, true, true);
    SetClipsChildren(true);
}

GUIElement2* GUIWindow::GetDragTarget() const
{
    bool draggable = false;
    const GUIElement2* top = this;
    // One draggable element anywhere up the chain is enough, but the topmost ancestor is returned,
    // so a nested window moves everything it sits in.
    for (const GUIElement2* e = this; e != nullptr; e = e->GetParent())
    {
        draggable = draggable || e->GetFlag(FlagDraggable);
        top = e;
    }
    return draggable ? const_cast<GUIElement2*>(top) : nullptr;
}

GUIWindow::~GUIWindow()
{
    delete mFrame;
}

bool GUIWindow::LoadWindowStyle(const char* file, Device3D* device)
{
    delete mFrame;
    // The old frame goes first, so after a failed load the window has no frame and Render draws
    // nothing.
    mFrame = nullptr;
    XMLDocument document;
    if (file == nullptr || !document.Load(file))
    {
        LogError("Failed to load window style %s", file ? file : "(none)");
        return false;
    }
    XMLNodeList* frames = document.GetChildren("guiRenderFrame");
    if (frames == nullptr || frames->Length() == 0)
    {
        LogError("Window style %s has no guiRenderFrame", file);
        return false;
    }
    XMLNode* root = frames->Get(0);
    mFrame = new GUIRenderFrame(device);
    if (!mFrame->FromNode(root))
    {
        LogError("Window style %s has no frame pieces", file);
        delete mFrame;
        mFrame = nullptr;
        return false;
    }
    // A style may give the title bar; callers usually set their own.
    XMLNodeList* windows = document.GetChildren("windowStyle");
    if (windows != nullptr && windows->Length() > 0)
    {
        XMLNode* style = windows->Get(0);
        // A title bar that is already set wins over the style's. The style's bar takes the
        // window's width at load time.
        if (style->AttributeExists("titleBarHeight") && mTitleBar.IsEmpty())
            mTitleBar = Rect(0.0f, 0.0f, mRect.GetWidth(), style->GetAttributeFloat("titleBarHeight"));
    }
    return true;
}

void GUIWindow::Render()
{
    if (mFrame != nullptr)
        mFrame->Draw(mManager, mRect, GetDrawColour(), GUIBlend::Alpha, nullptr);
}

void GUIWindow::OnMouseDown(GUIEvent* event)
{
    GUIElement2::OnMouseDown(event);
    // The title bar is counted from the window's own corner, hence mX and mY; the drag itself is
    // followed in screen coordinates.
    if (event != nullptr && !IsDestroyed() && !mTitleBar.IsEmpty() && mTitleBar.Contains(event->mX, event->mY) &&
        GetDragTarget() != nullptr)
    {
        mDragging = true;
        mDragX = event->mScreenX;
        mDragY = event->mScreenY;
    }
}

void GUIWindow::OnMouseMove(GUIEvent* event)
{
    GUIElement2::OnMouseMove(event);
    GUIElement2* target = mDragging && event != nullptr && !IsDestroyed() ? GetDragTarget() : nullptr;
    if (target != nullptr)
    {
        target->MoveBy(event->mScreenX - mDragX, event->mScreenY - mDragY);
        // The reference point moves along, so each step adds only the new distance: a press at 100
        // followed by moves to 110 and 125 shifts by 10 and then 15.
        mDragX = event->mScreenX;
        mDragY = event->mScreenY;
    }
}

void GUIWindow::OnCaptureEnd()
{
    mDragging = false;
}
