#pragma once

// Web pages open in the desktop's browser, not in the game.

// True for an address the browser may be handed: "http://" or "https://"
// followed by a host, and no blank or control character anywhere (so that
// a setting cannot name a local file, another program's scheme or a second
// argument).
bool IsWebPageAddress(const char* url);

// Asks the desktop to show the page. False, with a log line, when the
// address is not a web page's or the desktop has no opener.
bool OpenWebPage(const char* url);
