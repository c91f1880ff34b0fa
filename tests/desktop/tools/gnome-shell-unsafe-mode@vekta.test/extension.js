/* exported init, enable, disable */
// For the GNOME Shell session test only: org.gnome.Shell.Eval answers only
// in the shell's unsafe mode, which otherwise only Looking Glass can set,
// and Looking Glass needs a screen and a keyboard.

function init() {}

function enable() {
    global.context.unsafe_mode = true;
}

function disable() {
    global.context.unsafe_mode = false;
}
