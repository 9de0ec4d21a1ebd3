#pragma once

class Device3D;
class World;

// Makes the renderer's programs (at the settings' shader quality) and its
// off-screen targets on the device, lets level loads remake the targets and
// installs the game frame's render. Without a device nothing is made and the
// game frame keeps drawing nothing.
void StartGameFrameRender(Device3D* device);
// Uninstalls the frame render and deletes what the start made, together with
// the sky resources the last level load left on the device; call it before
// the device goes.
void StopGameFrameRender();

// One frame of the client world from the client camera: the scene, the
// interface (the GUI manager's update and draw, the cursor), the present.
// Installed as the game frame's render.
void RenderGameFrame(int flags);

// Draws every object of a freshly loaded world once, without culling and
// without presenting, so that the first real frame finds its meshes and
// textures on the device already.
void WarmUpRender(Device3D* device, World* world);
