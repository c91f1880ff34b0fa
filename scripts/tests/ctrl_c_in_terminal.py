#!/usr/bin/env python3
"""Runs a command on a terminal of its own, as someone at a terminal would,
waits for a line of its output, then presses Ctrl-C and waits for the end.
Prints everything the terminal showed and exits with the command's status
(or 124 if the line never came or the command did not end).

    ctrl_c_in_terminal.py SECONDS TEXT COMMAND...
"""
import os
import pty
import select
import sys
import time


def read_until(fd, out, done, deadline):
    while not done(out) and time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:  # the terminal's far end is closed
                return out, True
            if not chunk:
                return out, True
            out += chunk
    return out, False


def main():
    seconds, text, command = float(sys.argv[1]), sys.argv[2].encode(), sys.argv[3:]
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    out, closed = read_until(fd, b"", lambda o: text in o, time.time() + seconds)
    found = text in out
    if found:
        os.write(fd, b"\x03")
        out, closed = read_until(fd, out, lambda o: False, time.time() + 30)
    sys.stdout.write(out.decode(errors="replace"))
    for _ in range(100):
        ended, status = os.waitpid(pid, os.WNOHANG)
        if ended:
            sys.exit(os.waitstatus_to_exitcode(status) if found else 124)
        time.sleep(0.1)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    sys.exit(124)


main()
