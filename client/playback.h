#pragma once

class Keyboard;

// The playback of a game recording inside the game screen: the recorder's
// messages go to the ordinary dispatcher as their time comes, the camera
// follows the recorded camera (or, switched with C, moves freely), P pauses
// and the keypad's plus and minus change the speed.

// The shipped recording the benchmark plays (a bot match on a shipped level).
constexpr const char* kBenchmarkRecordingFile = "data/recordings/benchmark.mlr";

// Opens a recording for playing back: any running recording or benchmark
// ends, the camera becomes a playback camera, the client goes into playback
// mode and, with the "benchmark" setting on, a benchmark starts. False, with
// a log line, when the file cannot be played. Asking for the game screen is
// its caller's (StartPlayback, client/gameScreen.h): the playback runs inside
// that screen's frame and knows no screen above it.
bool OpenPlayback(const char* path);

// The world's step in a playback frame: none while paused, a fixed 1/30 s
// in a benchmark (every run draws the same scenes), else the frame time at
// the playback speed.
float GetPlaybackStep(float frameTime);

// The playback part of the game frame, with the world's step of this frame.
// True when the frame ends here: the playback has ended (another screen is
// asked for) or there is no world to show yet.
bool RunPlaybackFrame(Keyboard* keyboard, float frameTime, float dt);

// Hands every due message of the recording to the dispatcher. False when
// the playback has ended (or a message ended it).
bool FeedPlayback();

// Moves the playback to a time of the recording. Forward, the messages up
// to it are dispatched at once; backward, the recording starts again from
// its beginning and runs up to it. False when no playback runs.
bool SeekPlayback(float time);

// The end of a playback: the benchmark's result is written and the
// benchmark screen asked for when the setting is on; else the start screen.
void EndPlayback();

// What the game screen's leaving does for a recording: the recorder and
// the benchmark end, and a playback gives the client back to networked
// play.
void LeaveRecordingSession();
