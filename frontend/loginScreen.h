#pragma once

#include <string>

class XMLDocument;
struct Screen;

// The first screen: a user name and a password sent to the master server;
// a success reply fills the account and the start screen follows. In
// offline play it logs in by itself with the stored user name.
namespace LoginScreen
{
void Enter();
void Frame();
void Leave();
// The Login button: starts a new attempt (an outstanding one is cancelled).
void SendLogin();
// The links: the create-account screen, and the web site's lost-password
// and support pages in the desktop's browser (the game then minimizes).
void OnCreateAccount();
void OnLostPassword();
void OnSupport();
// The lost-password page of the web site's address.
std::string LostPasswordAddress(const char* webSite);
// Fills the account from a success reply and asks for the start screen.
void OnLoginResponse(XMLDocument& reply);
// The environment variable that holds the password of a login started from
// the command line.
inline constexpr const char* kPasswordVariable = "MIRELUNE_PASSWORD";
// Takes a user name given on the command line ("-username <name>") into the
// form; when the password variable is set too, logs in with both at once. A
// password is never taken from the command line, where other programs can
// read it.
void TakeCommandLine(const char* commandLine);

// The form's texts, for the screen's own drawing and for tests.
const char* GetErrorText();
void SetInputs(const char* username, const char* password);
} // namespace LoginScreen

extern const Screen kLoginScreen;
