#pragma once

#include "platform/gui/rect.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class GUIElement2;

// Runs the whole game program in this process as its main starts it and
// plays it as a person at the keyboard and mouse would. Input goes in
// through the calls the window's event translation makes (key and button
// events to the devices, pointer and character messages to the window's
// queue), between the program's own frames; each step of a route reads what
// the program put on the screen. The program runs on the test's clock
// (util/gameClock.h): every frame lasts one step of game time and the
// in-process server ticks once before each, so a route counts frames and
// nothing of the game moves between two of them.
namespace ProgramDriver
{
// One step of a route: it runs after every frame, once the input queued
// before it has gone in, until it returns true. A step that needs more than
// mostFrames frames ends the run as failed.
void AddStep(const char* name, std::function<bool()> step, int mostFrames = 600);
// Installs what main installs and runs the program with the command line
// (main's arguments joined with blanks) through the steps; the program's
// log lines go to application.log in logFolder. Returns the program's
// result. After the last step the program has to end by itself.
int RunProgram(const char* commandLine, const std::filesystem::path& logFolder);
// Empty when every step was done; else the step that stopped and why.
const std::string& GetFailure();
// Ends the run as failed from inside a step.
void Fail(const std::string& why);
// From inside a step (which then returns false): the route goes on from
// the earlier step of that name, as a player starts over what the game
// took away. Input still queued is dropped.
void GoBackTo(const char* name);

// Input, queued: each entry goes in after one frame, so the next frame
// sees it.
void MovePointer(float x, float y);
// Over three frames: the pointer moves there, the button goes down, up.
void Click(float x, float y, int button = 0);
void ClickMiddleOf(const GUIElement2* element);
void DoubleClick(float x, float y);
// The left button held down over a point for that many frames.
void Hold(float x, float y, int frames);
// Down for one frame, then up; the keys that type a control character
// (Enter, Backspace, Tab, Escape) type it as well.
void PressKey(int key);
// The characters, as text input delivers them.
void Type(const char* text);
void Wait(int frames);

// What the window shows now, top row first (MIRELUNE_GALLERY names a
// folder that keeps a picture of it).
std::vector<uint32_t> ReadScreen(const char* name);
unsigned ScreenWidth();
unsigned ScreenHeight();
// Mean absolute channel difference of two screens over a rectangle.
float Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Rect& area);
// The texts the interface drew in its last frame.
std::vector<std::string> DrawnTexts();
bool DrewTextContaining(const std::string& part);

// The lines of a log whose level is an error (ERROR, FATAL ERROR or
// CRITICAL).
std::vector<std::string> ErrorLines(const std::filesystem::path& log);

// A game folder of the test's own (named after the test with the prefix,
// made the current folder and the storage root) over the shipped data and
// system files, with an empty character folder. With ownLevels its levels
// folder is a copy of the shipped levels that the program may write to;
// otherwise it reads the shipped ones.
std::filesystem::path EnterFreshGameFolder(const char* prefix, bool ownLevels);
// Back to the folder and storage root before EnterFreshGameFolder.
void LeaveGameFolder();
} // namespace ProgramDriver
