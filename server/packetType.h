#pragma once

// The message types of the game protocol between client and server (byte 0
// of every message). Payloads are little-endian; "s" is a text with its zero,
// "id" a 32-bit WorldId, "xyz" three floats, "hash" the CRC-32 of a name.
//   S: server to client, C: client to server.
enum PacketType : unsigned char
{
    PACKET_LOAD_LEVEL = 0,                 // S: s level name
    PACKET_CREATE_CREATURE = 1,            // S: id, s file, s team, packed position, u8 weapon set, f32 lifetime,
                                           //    u8 status (first half), u8 status (second half), 3 fractions,
                                           //    u8 kind (1 player, 2 bot, 0 other) [s name] [u32 experience]
    PACKET_THIS_IS_YOU = 2,                // S: f32 world time, id, s character XML
    PACKET_SET_DESIRED_POSITION = 3,       // C: id, xyz destination, u8 flag
    PACKET_SET_TARGET = 5,                 // C, S: id, id target (0 none), u8 attack flag
    PACKET_PLAY_ANIMATION_SCRIPT = 6,      // S: creature: id, hash, f32 speed, f32 elapsed, xyz [target];
                                           //    object: id, hash script id, f32 time offset
    PACKET_QUEUE_ACTION = 8,               // C: id, hash action
    PACKET_UNQUEUE_ACTION = 9,             // C, S: id
    PACKET_SET_QUEUED_ACTION_TARGET = 10,  // C, S: id, u8 kind, kind 6: xyz f32 radius, else id
    PACKET_START_ACTION = 11,              // S: id, hash, u32 instance, xyz, f32 rotation, u8 target kind, target
    PACKET_DESTROY_CREATURE = 12,          // S: id
    PACKET_TEAM_SAY = 13,                  // C, S: id, s text
    PACKET_SAY = 14,                       // C, S: id, s text
    PACKET_JOIN = 15,                      // C: u32 player id, u32 character id, s session key
    PACKET_COMBAT_TEXT = 16,               // S: id, u8 kind, s word, u8 flag
    PACKET_CREATURE_STATE = 17,            // S: id, xyz, f32 rotation, u8 life state, f32 health, stamina, mana
    PACKET_WORLD_SNAPSHOT = 18,            // S: f32 world time, per creature: id, packed position, u8 status,
                                           //    3 fractions; never merged
    PACKET_SPAWN_PROJECTILE = 19,          // S: id source, target, f32 arrival time, s projectile file
    PACKET_SET_EQUIPMENT = 20,             // C, S: id, 9 s item ids
    PACKET_TERMINATE_ACTION = 21,          // C: id, hash action, u16 instance
    PACKET_ACTION_ENDED = 21,              // S: id, hash action, u32 instance
    PACKET_STOP_ANIMATION_SCRIPT = 22,     // S: id, hash script name (object: hash script id)
    PACKET_CREATURE_POOLS = 23,            // S: id, f32 max health, mana, stamina, f32 mana cost multiplier,
                                           //    3 fractions
    PACKET_CREATE_OBJECT = 24,             // S: id, s object file, xyz, f32 rotation [u8 colour index]
    PACKET_DESTROY_OBJECT = 25,            // S: id
    PACKET_SYSTEM_MESSAGE = 26,            // S: u32 colour, s text
    PACKET_PLAYER_JOINED = 27,             // S: id, s text
    PACKET_CHANGE_WEAPON_SET = 28,         // C: id; S: id, u32 weapon set
    PACKET_ADD_OPTION = 31,                // S: s key, s text
    PACKET_REMOVE_OPTION = 32,             // S: s key
    PACKET_OPTION_CHOSEN = 33,             // C: s key
    PACKET_ADD_TIMER = 34,                 // S: id, s timer key, s text key, f32 end time
    PACKET_REMOVE_TIMER = 35,              // S: id, s timer key
    PACKET_ADD_EFFECT = 36,                // S: id, s effect name
    PACKET_REMOVE_EFFECT = 37,             // S: id, s effect name
    PACKET_DISCONNECT = 38,                // S: u8 reconnect [s reason]
    PACKET_STOP_CHARACTER = 40,            // C: id
    PACKET_EMOTE = 41,                     // C: id, s script name
    PACKET_LEVEL_LOADED = 42,              // C: -
    PACKET_SET_COOLDOWN = 43,              // S: id, pairs (hash action, f32 cooldown) to the end
    PACKET_CHANGE_TEAM = 44,               // C: -
    PACKET_ACTION_TIMER = 45,              // S: id, hash action, u8 kind, 0: u24 total, u8 fraction; 1: u16 u16
    PACKET_SET_INTERACTIVITY = 46,         // S: id object, u8 interactive
    PACKET_CHAT_LINE = 47,                 // C: s text
    PACKET_MAP_PING = 48,                  // C, S: id, xyz, u8 kind
    PACKET_PROTOCOL_VERSION = 49,          // S: u32 protocol number
    PACKET_RECORDED_CAMERA = 50,           // recordings only: f32 time, xyz, 4 f32 quaternion
    PACKET_ASSIGN_OBJECT_ID = 51,          // S: id, s object file, xyz, f32 rotation
    PACKET_SET_ACTION_TIME = 53,           // S: id executor, hash action, f32 casting time
    PACKET_IGNORED = 54,                   // S: s, s
    PACKET_SET_BASE_ANIMATION_SCRIPT = 55, // S: id, s which ("Dead", "Idle", "Move"), s script name
    PACKET_WHISPER = 56,                   // C, S: id, s text
    PACKET_BATCH = 57,                     // C, S: f32 world time, entries [u8 size][type + payload] to the end
    PACKET_GAME_MODE = 128,                // C, S: u8 sub-type, the mode's payload; the server's modes send it
                                           //    unmerged, the client merges it like any other message
    PACKET_CONNECTION_FAILED = 253,        // transport event (client); a u8 1 after it: the server was full
    PACKET_DISCONNECTED = 254,             // transport event
    PACKET_CONNECTED = 255,                // transport event
};

// The number the server announces in PACKET_PROTOCOL_VERSION; a client
// speaking another one leaves.
constexpr unsigned kProtocolVersion = 6;

// The largest message (type byte included) that is merged into a batch.
constexpr unsigned kMaxMergedMessageSize = 255;

// The Net layer's delivery arguments: every message reliable and in order,
// the snapshot allowed to be lost, the game modes' own messages.
constexpr unsigned kSendReliable = 8;
constexpr unsigned kSendSnapshot = 0;
constexpr unsigned kSendGameMode = 72;
