#pragma once

// Opens an http or https address in the user's web browser. Other schemes, and
// addresses with blanks or control characters, are refused (false).
bool OpenWebLink(const char* url);

// The check OpenWebLink applies.
bool IsOpenableWebLink(const char* url);
