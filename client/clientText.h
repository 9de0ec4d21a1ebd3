#pragma once

#include <cstdint>
#include <string>

// A text of the form "%key%" or "%key|name=value|...%" becomes the key's
// translation with each "%name%" placeholder replaced by its value; any
// other text is left as it is. A piece that is not exactly one name and one
// value adds no parameter.
void ExpandTranslatedText(std::string& text);

// Player chat arrives as plain text: colour codes and a translation request
// would let one player's line pass for a system notice. Both are taken out.
std::string StripChatMarkup(const char* text);

// A line for the player: into the level editor's message log while editing,
// otherwise into the chat window, in the line kind its colour stands for.
// The text is expanded first. Without a chat window the line is dropped.
void AddMessage(const char* text, uint32_t colour);

// The chat window's line kind of a message colour.
int ChatLineKindOfColour(uint32_t colour);
