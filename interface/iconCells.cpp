/*
 * Points an image at one icon by changing its texture coordinates, found by name or worked out
 * from a cell number.
 */
#include "interface/iconCells.h"

#include "creatures/skillIcons.h"
#include "graphics/textureRect.h"

void SetSkillIcon(TextureRect& image, const char* name)
{
    const SkillIconBounds bounds = GetSkillIconBounds(name);
    image.mLeft = bounds.left;
    image.mTop = bounds.top;
    image.mRight = bounds.right;
    image.mBottom = bounds.bottom;
}

void SetIconCell(TextureRect& image, int cell)
{
    // The remainder picks the column and the quotient the row; cell 0 gives x 0, y 0.
    const float x = float((cell % kSkillIconsPerRow) * kSkillIconPitch);
    const float y = float((cell / kSkillIconsPerRow) * kSkillIconPitch);
    image.SetPixels(x, y, float(kSkillIconSize), float(kSkillIconSize));
}
