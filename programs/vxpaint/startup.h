// The screen editor's main routine and its exit hook.
#pragma once

namespace vx::paint {

// The editor access token: argument 1 must begin with these 25 characters.
constexpr const char kAccessToken[] = "Vigilox_7.3_Mara_Holloway";

// Whether argument 1 begins with the token (characters after it do not
// count).
bool access_granted(int argc, char** argv);
// The start-up every run of the editor begins with, paint_main and the
// tests alike: the toolkit with the editor's profile, the error handlers,
// the video state, the status hook and the program's own DOS path. It works
// on the editor's state as it is: the caller resets it first. No exit or
// hang-up hook yet.
void paint_start(const char* program_path);
// argv[0] is the program's own DOS path. Always ends the program (code 0).
int paint_main(int argc, char** argv);
// Asks to save a changed picture, then puts the screen back.
void exit_hook();

}  // namespace vx::paint
