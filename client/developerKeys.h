#pragma once

class AudioManager3;
class Device3D;
class Keyboard;
class String;

// The loaded sound samples, a line each ("name ::: length sec ::: size bytes
// (rate bps)"), then a rule and the total of their sizes. Without a manager
// only the rule and a total of 0.
void DescribeAudioSamples(const AudioManager3* audio, String& out);
// The device's resources the same way: kind and size, and a texture's file;
// then the rule and the total.
void DescribeDeviceResources(Device3D* device, String& out);

// The developer's listing keys of a game started with the editor switch: N
// writes the sample listing and O the resource listing to the debugger
// output. Nothing while the chat line takes the keys.
void HandleDeveloperKeys(Keyboard* keyboard);
