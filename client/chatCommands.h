#pragma once

// Interprets the line the player sent from the chat input line and then
// empties it: a few slash commands act on this client alone (the mute
// list, animation tests, emotes, the team change, renderer switches, the
// music volume and the pan); "/say ", "/teamSay ", "/whisper " and "/w "
// become the chat messages; any other non-empty line goes to the server as
// it is, for the server's own commands and the game mode.
void HandleChatCommand();
