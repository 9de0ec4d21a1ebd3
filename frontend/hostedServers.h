#pragma once

class RegisteredServer;

// The game servers of the account that this process hosts: the thread
// holders of the client's session, one per registered server id, made when
// a server is first started.
namespace HostedServers
{
// The holder of the id; null when none was made or nobody is logged in.
RegisteredServer* Find(unsigned id);
// The holder of the id, made (stopped) when there is none yet; null only
// when nobody is logged in.
RegisteredServer* Get(unsigned id);
// Whether the server of the id runs in this process.
bool IsRunning(unsigned id);
// The guild game the server hosts when it next starts; -1 for none. The id
// stays valid for the whole run, as the thread reads it while it starts.
void SetGuildGame(RegisteredServer* server, int guildGameId);
int GetGuildGame(const RegisteredServer* server);
} // namespace HostedServers
