#pragma once

struct Screen;

// A new account: user name, nickname, the password twice and the newsletter
// choice, checked here and sent to the master server; once it is made, the
// screen logs in with it and the start screen follows as after a login.
namespace CreateAccountScreen
{
void Enter();
void Frame();
void Leave();
// The submit button and Enter: checks the form, then sends it.
void Submit();
void ShowError(const char* text);
// The error box's OK: back to the form.
void OnErrorOk();
void OnBack();

// For tests: fills the form, and reads what is shown.
void SetInputs(const char* username, const char* nickname, const char* password, const char* confirmation);
void SetNewsletter(bool on);
// The error box's text; empty while the box is closed.
const char* GetShownError();
// The input with the focus: 0 user name, 1 nickname, 2 password, 3
// confirmation, -1 none of them.
int GetFocusedInput();
// The text of an input, in the order of GetFocusedInput.
const char* GetInputText(int row);
} // namespace CreateAccountScreen

extern const Screen kCreateAccountScreen;
