#pragma once

struct TextureRect;

// Points an image at an icon of the icon sheet: by the name of a skill,
// action or effect (unknown names show the first icon), or by a cell number
// counted from 0. The texture must be set first.
void SetSkillIcon(TextureRect& image, const char* name);
void SetIconCell(TextureRect& image, int cell);
