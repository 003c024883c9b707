#!/usr/bin/env python3
"""A stand-in for the adb tool, for tests: it plays one phone whose shared storage is a local folder.

The test fixture (FakeADB) copies this script to where the application looks for the tool and writes
its settings to "fake-adb.json" beside it:

  storage    the local folder that stands for /sdcard (also /storage/emulated/0 and /storage/self/primary)
  devices    [[serial, state], ...] as "adb devices" lists them
  responses  [{"args": [...], "stdout": base64, "stderr": base64, "exit": n, "sleep": seconds}, ...]:
             canned answers to exact argument lists, checked before anything else
  battery    the level that "dumpsys battery" reports
  df         [total, used, available] in KiB for "df -k"
  interruption  {"after": bytes, "sleep": seconds, "exit": status}: "push" and "pull" write that many
             bytes of file contents, then wait that long (as a tool held up by the phone), then end
             with that status, leaving what they wrote. While they wait they hold a shared lock on
             "fake-adb.hang" beside the script, which the test reads as "the tool hangs now"

Every invocation appends its argument list as one JSON line to "fake-adb.log" beside it.

"shell" joins its arguments with spaces and parses the result the way the phone's sh would (shlex in
POSIX mode). Simple commands may be joined by ";", "&&" and "||" and negated by "!", with the builtins
"[" / "test" (-e, -d, -f, and -ef between two paths) and "exit"; any other unquoted operator (a lone
& or |, < > ( ) ` $ or a line break) is refused rather than run, so a test notices a path that was not
quoted.
"""

import base64
import fcntl
import json
import os
import posixpath
import shlex
import shutil
import stat
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIG = {}
PHONE_ROOTS = ("/sdcard", "/storage/emulated/0", "/storage/self/primary")


class Failure(Exception):
    def __init__(self, message, status=1):
        super().__init__(message)
        self.status = status


def out(data):
    if isinstance(data, str):
        data = data.encode("utf-8", "surrogateescape")
    sys.stdout.buffer.write(data)


def err(text):
    sys.stderr.write(text + "\n")


def storage_root():
    return os.path.realpath(CONFIG["storage"])


def local_path(phone_path):
    """The local path that a phone path names; never a place outside the storage folder."""
    normal = posixpath.normpath(phone_path) if phone_path else ""
    for root in PHONE_ROOTS:
        if normal == root or normal.startswith(root + "/"):
            rest = normal[len(root):].lstrip("/")
            return os.path.join(storage_root(), rest) if rest else storage_root()
    raise Failure("%s: No such file or directory" % phone_path)


# --- "adb devices" ---------------------------------------------------------------------------------

def command_devices(args):
    lines = ["List of devices attached"]
    lines += ["%s\t%s" % (serial, state) for serial, state in CONFIG.get("devices", [])]
    out("\n".join(lines) + "\n\n")
    return 0


def require_one_device():
    ready = [serial for serial, state in CONFIG.get("devices", []) if state == "device"]
    if not CONFIG.get("devices"):
        raise Failure("adb: no devices/emulators found")
    if not ready:
        raise Failure("adb: device %s." % CONFIG["devices"][0][1])
    if len(ready) > 1:
        raise Failure("adb: more than one device/emulator")


# --- "adb shell ..." -------------------------------------------------------------------------------

OPERATORS = set(";&|<>()`$\n")


class ShellExit(Exception):
    def __init__(self, status):
        super().__init__(status)
        self.status = status


def split_commands(line):
    """The simple commands of a line with the operator before each: [(None, "a"), ("&&", "b"), ...].

    Operators are looked for outside quotes only; an operator that is not played is refused."""
    parts = []
    pending = None
    start = 0
    quote = None
    escaped = False
    i = 0
    while i < len(line):
        char = line[i]
        if escaped:
            escaped = False
        elif quote == "'":
            if char == "'":
                quote = None
        elif quote == '"':
            if char == "\\":
                escaped = True
            elif char == '"':
                quote = None
            elif char in "`$":
                raise Failure("fake adb: unquoted shell operator %r in: %s" % (char, line), 2)
        elif char == "\\":
            escaped = True
        elif char in "'\"":
            quote = char
        elif line.startswith("&&", i) or line.startswith("||", i) or char == ";":
            operator = line[i:i + 2] if char != ";" else ";"
            parts.append((pending, line[start:i]))
            pending = operator
            i += len(operator)
            start = i
            continue
        elif char in OPERATORS:
            raise Failure("fake adb: unquoted shell operator %r in: %s" % (char, line), 2)
        i += 1
    parts.append((pending, line[start:]))
    return parts


def mode_text(mode):
    return stat.filemode(mode)


def ls_row(path, shown_name, stats):
    name = shown_name
    if stat.S_ISLNK(stats.st_mode):
        name += " -> " + os.readlink(path)
    when = time.strftime("%Y-%m-%d %H:%M", time.localtime(stats.st_mtime))
    return [mode_text(stats.st_mode), str(stats.st_nlink), "root", "everybody", str(stats.st_size), when, name]


def format_rows(rows):
    """Columns padded like toybox: counts and sizes to the right, owners to the left."""
    widths = [max(len(row[i]) for row in rows) for i in range(5)]
    lines = []
    for row in rows:
        lines.append("%s %s %s %s %s %s %s" % (row[0], row[1].rjust(widths[1]), row[2].ljust(widths[2]),
                                             row[3].ljust(widths[3]), row[4].rjust(widths[4]), row[5], row[6]))
    return lines


def shell_ls(words):
    flags = [w for w in words[1:] if w.startswith("-")]
    paths = [w for w in words[1:] if not w.startswith("-")] or ["/sdcard"]
    if flags != ["-la"] or len(paths) != 1:
        raise Failure("fake adb: only 'ls -la <path>' is played")
    phone_path = paths[0]
    try:
        path = local_path(phone_path)
        stats = os.lstat(path)
    except (Failure, OSError):
        raise Failure("ls: %s: No such file or directory" % phone_path)
    if not stat.S_ISDIR(os.stat(path).st_mode) or (stat.S_ISLNK(stats.st_mode) and not phone_path.endswith("/")):
        out("\n".join(format_rows([ls_row(path, phone_path, stats)])) + "\n")
        return 0
    names = sorted(os.listdir(path))
    rows = [ls_row(path, ".", os.lstat(path)), ls_row(os.path.dirname(path), "..", os.lstat(os.path.dirname(path)))]
    rows += [ls_row(os.path.join(path, name), name, os.lstat(os.path.join(path, name))) for name in names]
    blocks = sum((os.lstat(os.path.join(path, name)).st_blocks for name in names)) // 2
    out("total %d\n" % blocks + "\n".join(format_rows(rows)) + "\n")
    return 0


def shell_mkdir(words):
    parents = "-p" in words[1:]
    for phone_path in [w for w in words[1:] if not w.startswith("-")]:
        path = local_path(phone_path)
        try:
            os.makedirs(path, exist_ok=True) if parents else os.mkdir(path)
        except OSError as error:
            raise Failure("mkdir: '%s': %s" % (phone_path, error.strerror))
    return 0


def shell_rm(words):
    flags = "".join(w[1:] for w in words[1:] if w.startswith("-"))
    for phone_path in [w for w in words[1:] if not w.startswith("-")]:
        path = local_path(phone_path)
        if path == storage_root():
            raise Failure("rm: refusing to remove the storage root")
        if os.path.isdir(path) and not os.path.islink(path):
            if "r" not in flags:
                raise Failure("rm: %s: Is a directory" % phone_path)
            shutil.rmtree(path)
        elif os.path.lexists(path):
            os.remove(path)
        elif "f" not in flags:
            raise Failure("rm: %s: No such file or directory" % phone_path)
    return 0


def shell_rmdir(words):
    """Removes empty folders only, as toybox does."""
    for phone_path in [w for w in words[1:] if not w.startswith("-")]:
        path = local_path(phone_path)
        if path == storage_root():
            raise Failure("rmdir: '%s': Device or resource busy" % phone_path)
        try:
            os.rmdir(path)
        except OSError as error:
            raise Failure("rmdir: '%s': %s" % (phone_path, error.strerror))
    return 0


def shell_mv(words):
    if len(words) != 3:
        raise Failure("mv: needs 2 arguments")
    source, target = local_path(words[1]), local_path(words[2])
    if os.path.isdir(target):
        target = os.path.join(target, os.path.basename(source))
    try:
        os.rename(source, target)
    except OSError as error:
        raise Failure("mv: %s" % error.strerror)
    return 0


def shell_dumpsys(words):
    if words[1:] != ["battery"]:
        raise Failure("fake adb: only 'dumpsys battery' is played")
    level = CONFIG.get("battery", 85)
    out("Current Battery Service state:\n  AC powered: false\n  USB powered: true\n  Wireless powered: false\n"
        "  status: 2\n  health: 2\n  present: true\n  level: %s\n  scale: 100\n  voltage: 4123\n"
        "  temperature: 290\n  technology: Li-ion\n" % level)
    return 0


def shell_df(words):
    paths = [w for w in words[1:] if not w.startswith("-")]
    for phone_path in paths:
        local_path(phone_path)
    if "df" in CONFIG:
        total, used, available = CONFIG["df"]
    else:
        usage = shutil.disk_usage(storage_root())
        total, used, available = usage.total // 1024, usage.used // 1024, usage.free // 1024
    percent = (used * 100 // total) if total else 0
    out("Filesystem     1K-blocks    Used Available Use%% Mounted on\n"
        "/dev/fuse      %9d %7d %9d %3d%% /storage/emulated\n" % (total, used, available, percent))
    return 0


def shell_stat(words):
    if words[1:3] != ["-c", "%s"] or len(words) != 4:
        raise Failure("fake adb: only 'stat -c %s <path>' is played")
    try:
        out("%d\n" % os.stat(local_path(words[3])).st_size)
    except (Failure, OSError):
        raise Failure("stat: '%s': No such file or directory" % words[3])
    return 0


def shell_touch(words):
    """toybox's touch, with the date given as -d @SECONDS; -m changes only the modification time, -c
    makes no file that is missing."""
    args = words[1:]
    if "-d" not in args or args.index("-d") + 1 >= len(args):
        raise Failure("fake adb: only 'touch [-m] -d @<seconds> <path>' is played")
    when = args[args.index("-d") + 1]
    paths = [w for i, w in enumerate(args) if not w.startswith("-") and (i == 0 or args[i - 1] != "-d")]
    if not when.startswith("@") or len(paths) != 1:
        raise Failure("fake adb: only 'touch [-m] -d @<seconds> <path>' is played")
    try:
        seconds = float(when[1:])
    except ValueError:
        raise Failure("touch: bad date '%s'" % when)
    path = local_path(paths[0])
    if not os.path.lexists(path):
        if "-c" in args:
            return 0
        open(path, "ab").close()
    try:
        stats = os.stat(path)
        os.utime(path, (stats.st_atime if "-m" in args else seconds, seconds))
    except OSError:
        raise Failure("touch: '%s': No such file or directory" % paths[0])
    return 0


def shell_head(words):
    if len(words) != 4 or words[1] != "-c":
        raise Failure("fake adb: only 'head -c <count> <path>' is played")
    try:
        with open(local_path(words[3]), "rb") as file:
            out(file.read(int(words[2])))
    except (Failure, OSError):
        raise Failure("head: %s: No such file or directory" % words[3])
    return 0


def existing_local_path(phone_path):
    """The local path of a phone path that exists, or None (also for a path outside the storage)."""
    try:
        path = local_path(phone_path)
    except Failure:
        return None
    return path if os.path.lexists(path) else None


def shell_test(words):
    if words[0] == "[":
        if words[-1] != "]":
            raise Failure("[: missing ]", 2)
        words = words[:-1]
    operands = words[1:]
    if len(operands) == 2 and operands[0] in ("-e", "-d", "-f"):
        path = existing_local_path(operands[1])
        found = path is not None and {"-e": os.path.exists, "-d": os.path.isdir, "-f": os.path.isfile}[operands[0]](path)
    elif len(operands) == 3 and operands[1] == "-ef":
        first, second = existing_local_path(operands[0]), existing_local_path(operands[2])
        found = first is not None and second is not None and os.path.samefile(first, second)
    else:
        raise Failure("fake adb: only '[ -e|-d|-f <path> ]' and '[ <path> -ef <path> ]' are played", 2)
    return 0 if found else 1


def shell_exit(words):
    raise ShellExit(int(words[1]) if len(words) > 1 else 0)


SHELL_COMMANDS = {
    "ls": shell_ls, "mkdir": shell_mkdir, "rm": shell_rm, "rmdir": shell_rmdir, "mv": shell_mv, "dumpsys": shell_dumpsys,
    "df": shell_df, "stat": shell_stat, "head": shell_head, "touch": shell_touch, "[": shell_test, "test": shell_test,
    "exit": shell_exit,
}


def run_simple_command(text):
    try:
        words = shlex.split(text, posix=True)
    except ValueError:
        raise Failure("/system/bin/sh: syntax error: unterminated quoted string", 2)
    negated = bool(words) and words[0] == "!"
    if negated:
        words = words[1:]
    if not words:
        raise Failure("/system/bin/sh: syntax error: a command is missing", 2)
    handler = SHELL_COMMANDS.get(words[0])
    if handler is None:
        raise Failure("/system/bin/sh: %s: inaccessible or not found" % words[0], 127)
    try:
        status = handler(words)
    except Failure as failure:
        # A command that fails sets the status, and the line goes on as sh's would.
        err(str(failure))
        status = failure.status
    return (0 if status else 1) if negated else status


def command_shell(args):
    require_one_device()
    line = " ".join(args[1:])
    if not line:
        raise Failure("fake adb: an interactive shell is not played")
    parts = split_commands(line)
    if len(parts) > 1 and not parts[-1][1].strip() and parts[-1][0] == ";":
        parts = parts[:-1]  # a line may end with ";"
    status = 0
    try:
        for operator, text in parts:
            if (operator == "&&" and status != 0) or (operator == "||" and status == 0):
                continue
            status = run_simple_command(text)
    except ShellExit as done:
        return done.status
    return status


# --- "adb push" and "adb pull" ---------------------------------------------------------------------

WRITTEN = [0]
HANG_LOCK = []


def report_hanging():
    """Holds a shared lock on "fake-adb.hang" for as long as this process lives."""
    lock = open(os.path.join(HERE, "fake-adb.hang"), "a")
    fcntl.flock(lock, fcntl.LOCK_SH)
    HANG_LOCK.append(lock)


def copy_file(source, target, *args, **kwargs):
    """Copies a chunk at a time, flushing each, so that a watcher sees the file grow; a configured
    interruption cuts the copy short."""
    interruption = CONFIG.get("interruption")
    with open(source, "rb") as reader, open(target, "wb") as writer:
        while True:
            chunk = reader.read(65536)
            if not chunk:
                break
            if interruption is not None and WRITTEN[0] + len(chunk) >= interruption["after"]:
                writer.write(chunk[:max(0, interruption["after"] - WRITTEN[0])])
                writer.flush()
                report_hanging()
                time.sleep(interruption.get("sleep", 0))
                raise Failure("adb: error: connection lost", interruption.get("exit", 1))
            writer.write(chunk)
            writer.flush()
            WRITTEN[0] += len(chunk)
    return target


def refuse_folder_links(folder, names):
    """adb pulls a link inside a folder as a file: reading one that leads to a folder fails on the phone
    and ends the pull."""
    for name in names:
        path = os.path.join(folder, name)
        if os.path.islink(path) and os.path.isdir(path):
            raise Failure("adb: error: failed to copy '%s': remote read failed: Is a directory" % path)
    return []


def copy_any(source, target, ignore=None):
    if os.path.isdir(source):
        shutil.copytree(source, target, dirs_exist_ok=True, copy_function=copy_file, ignore=ignore)
    else:
        copy_file(source, target)


def command_pull(args):
    require_one_device()
    if len(args) != 3:
        raise Failure("adb: usage: pull REMOTE LOCAL")
    remote, local = args[1], args[2]
    contents_only = remote.endswith("/.")
    source = local_path(remote[:-2] if contents_only else remote)
    if not os.path.exists(source):
        raise Failure("adb: error: failed to stat remote object '%s': No such file or directory" % remote)
    if os.path.isdir(source):
        target = local if contents_only or not os.path.isdir(local) else os.path.join(local, os.path.basename(source))
    else:
        target = os.path.join(local, os.path.basename(source)) if os.path.isdir(local) else local
    copy_any(source, target, refuse_folder_links)
    out("%s: 1 file pulled, 0 skipped.\n" % remote)
    return 0


def command_push(args):
    require_one_device()
    if len(args) != 3:
        raise Failure("adb: usage: push LOCAL REMOTE")
    local, remote = args[1], args[2]
    if not os.path.exists(local):
        raise Failure("adb: error: cannot stat '%s': No such file or directory" % local)
    target = local_path(remote)
    if os.path.isdir(target):
        target = os.path.join(target, os.path.basename(local.rstrip("/")))
    elif not os.path.isdir(os.path.dirname(target)):
        raise Failure("adb: error: failed to copy '%s' to '%s': remote No such file or directory" % (local, remote))
    copy_any(local, target)
    out("%s: 1 file pushed, 0 skipped.\n" % local)
    return 0


COMMANDS = {"devices": command_devices, "shell": command_shell, "pull": command_pull, "push": command_push}


def canned_response(args):
    for response in CONFIG.get("responses", []):
        if response.get("args") == args:
            return response
    return None


def main():
    global CONFIG
    args = sys.argv[1:]
    with open(os.path.join(HERE, "fake-adb.log"), "a", encoding="utf-8") as log:
        log.write(json.dumps(args) + "\n")
    with open(os.path.join(HERE, "fake-adb.json"), encoding="utf-8") as file:
        CONFIG = json.load(file)

    response = canned_response(args)
    if response is not None:
        time.sleep(response.get("sleep", 0))
        sys.stdout.buffer.write(base64.b64decode(response.get("stdout", "")))
        sys.stderr.buffer.write(base64.b64decode(response.get("stderr", "")))
        return response.get("exit", 0)

    handler = COMMANDS.get(args[0]) if args else None
    if handler is None:
        err("fake adb: unsupported command: %s" % " ".join(args))
        return 1
    try:
        return handler(args)
    except Failure as failure:
        err(str(failure))
        return failure.status


if __name__ == "__main__":
    sys.stdout.flush()
    sys.exit(main())
