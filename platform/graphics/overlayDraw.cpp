/*
 * Copies the device's state, sets up the flat overlay look, renders the list and writes the copy
 * back, so callers need not undo anything.
 */
#include "platform/graphics/overlayDraw.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"

void DrawOverlayTriangles(Device3D* device, TriangleList* list, Texture* texture, bool wrap)
{
    DeviceState saved = device->GetState();
    device->Alpha(true);
    device->SetBlendMode(BlendMode::Default);
    device->ZRead(false);
    device->ZWrite(false);
    device->SetCullMode(CullMode::None);
    device->RenderSolid();
    device->Fog(false);
    device->Lighting(false);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, texture);
    device->SetTextureStageColorOp(0, TextureOp::Modulate);
    device->SetTextureStageAlphaOp(0, TextureOp::Modulate);
    // Ends the texture chain after stage 0, whatever the scene had set on stage 1.
    device->SetTextureStageColorOp(1, TextureOp::Disable);
    device->SetTextureCoordinateIndex(0, 0);
    if (wrap)
        device->SetTextureWrap(0, true);
    device->Render(list);
    if (wrap)
        device->SetTextureWrap(0, false);
    device->GetMutableState() = saved;
    // Only the counts are cleared; the caller keeps ownership of the list.
    list->mNumTriangles = list->mNumVertices = 0;
}
