#pragma once

#include "platform/net/netPacket.h"

#include <cstdint>
#include <vector>

class File;
class RecordingConverter;

// A game recording: the messages the client received in a networked game,
// each stamped with the seconds since the recording began, and a camera key
// after every world snapshot. Recording mode (1) appends them to a file;
// playback mode (0) hands them back once the playback clock has passed their
// time, converted to the current protocol, so that the ordinary dispatcher
// rebuilds the game as it was.
//
// The file is "MLGR" and then records {f32 time, i32 size, size bytes: the
// message, its type first}, little-endian, to the end of the file. A
// recording is outside input: a record that does not fit the file or the
// limit, an unknown old version or a message a converter cannot read ends
// the playback with a log line.
class GameRecorder
{
public:
    static constexpr int kPlayback = 0;
    static constexpr int kRecording = 1;
    // A record's message holds fewer bytes than this; longer messages are
    // not recorded, so that every recording made here can be played.
    static constexpr unsigned kBufferSize = 8192;
    static constexpr unsigned kHeaderSize = 4;
    static constexpr unsigned kRecordHeaderSize = 8;

    // Opens path for writing (mode 1) or reading (mode 0). A file that
    // cannot be opened, or whose first four bytes are not the magic, leaves
    // a recorder that writes nothing and whose playback has ended.
    GameRecorder(const char* path, int mode);
    // The same on an open file, which the recorder then owns (null allowed).
    GameRecorder(File* file, int mode);
    ~GameRecorder();
    GameRecorder(const GameRecorder&) = delete;
    GameRecorder& operator=(const GameRecorder&) = delete;

    // Appends one record stamped with the seconds since construction; only
    // in recording mode. A write that fails (a full disk) closes the file
    // with a log line: the game goes on unrecorded.
    void WritePacket(NetPacket& message);
    // The same with the given stamp.
    void WritePacket(NetPacket& message, float time);

    // The next due message, converted to the current protocol, in out: true.
    // False when nothing is due yet, when the playback has ended (mEnded is
    // then set) and always in recording mode.
    bool ReadPacket(NetPacket& out);

    // True while a recording is being written.
    bool IsRecording() const { return mMode == kRecording && mFile != nullptr; }
    // The recording time of the last record (the end of the recording).
    float GetLength();

    // Playback clock in recording time; advanced by the game frame.
    float mClock = 0.0f;
    float mSpeed = 1.0f;
    bool mPaused = false;
    double mStartTime = 0.0;
    File* mFile = nullptr;
    unsigned char mBuffer[kBufferSize];
    int mMode = kPlayback;
    bool mEnded = false;
    // The recorded identity has been read; from then on records are released
    // by time.
    bool mStarted = false;
    // The recording named its protocol version.
    bool mVersionKnown = false;
    std::vector<RecordingConverter*> mConverters;
    NetPacket mScratch;

private:
    void Open(File* file, int mode);
    void StopPlayback(const char* why);
    bool ApplyConverters(NetPacket& out);
    bool SetVersion(NetPacket& message);
};

// The client's recorder (owned); null when no recording or playback runs.
extern GameRecorder* gGameRecorder;

// Makes recordedGames/ and starts recording into the first free
// recordedGames/<date>_<nnn>.mlr; nothing when a recorder already exists.
void StartGameRecording();
// Deletes the client's recorder, which closes its file.
void StopGameRecording();

// What the dispatcher records: every message it is handed, and after a
// world snapshot the camera key of that snapshot's world time.
void RecordReceivedMessage(NetPacket& message);
void RecordCameraKey(float worldTime);
