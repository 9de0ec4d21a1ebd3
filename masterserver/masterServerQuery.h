#pragma once

class String;

// Master-server queries are "command=<name>&key=value&...". Every value goes
// through one encoder so that nothing a player typed (a name, a password, a
// session key from a client's message) can add parameters or header lines to
// a request.

// Appends value percent-encoded: every byte except A-Z, a-z, 0-9, '-', '_',
// '.' and '~' becomes "%XX" (a blank becomes "%20"). False, with nothing
// appended, when the value holds a control character (below 0x20, or 0x7F).
bool PercentEncodeQueryValue(const char* value, String& out);

// Appends "&", key, "=" and the encoded value to query. False, with nothing
// appended, when the value holds a control character.
bool AppendQueryValue(String& query, const char* key, const char* value);
bool AppendQueryValue(String& query, const char* key, int value);
bool AppendQueryValue(String& query, const char* key, unsigned value);

// A query may go on a request line: it holds no blank and no control
// character (either would end the line or add a header).
bool IsSendableQuery(const char* query);

// The command name of a query (the text after "command=" up to the first
// "&", at most 64 characters), for log lines: the rest of a query can hold
// a password or a session key and is never logged.
void GetQueryCommandName(const char* query, String& name);

// A session key as the master server hands them out: 1 to 64 letters and
// digits.
bool IsValidSessionKey(const char* key);
