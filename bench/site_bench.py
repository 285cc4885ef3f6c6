#!/usr/bin/env python3
"""A whole site kept up to date by Tidewell, measured beside lftp and rclone on one vsftpd.

Usage: site_bench.py TIDEWELL [--connections N]

Generates a site of 1 000 pages of about 20 KB in 20 folders (the same bytes every time, with
years and prices that the job's rules rewrite), starts vsftpd on 127.0.0.1 with its transfer log
and a throwaway local account (so it needs root; run by another user it says so and does
nothing), and then does three steps with each tool:

  first publish   every page goes up
  10 changed      ten pages of the source change
  unchanged       nothing changes

Tidewell runs its job headless (`--run-once --job site`, `ONLYCHANGED=1`, its password from
~/.netrc of a private HOME). `lftp mirror -R --only-newer` and `rclone sync --size-only` upload
the pages Tidewell rewrote in the same step into remote folders of their own, so all three send
the same bytes. They read a copy of Tidewell's target folder that is refreshed only where the
bytes changed: Tidewell writes every target file again on every run, and the new times would
have lftp upload every page. Everything lives in a temporary folder (TMPDIR chooses where).

Prints one row per step (wall time of each tool, the STORs each sent by vsftpd's transfer log,
Tidewell's peak resident memory) and PASS or MISS for each goal. Exits non-zero when a page on
the server is not the page perl rewrites from its source with the same rules, or when Tidewell
sent other than 1 000, 10 and 0 STORs; a missed speed or memory goal is only reported. Then
report-only lines for DELETE=1 (a page whose source is gone is removed, a planted file stays)
and --rollback (every page of the first version is back).
"""
import argparse
import os
import pwd
import random
import secrets
import shutil
import socket
import subprocess
import sys
import tempfile
import time

FOLDERS = 20
PAGES_PER_FOLDER = 50
PAGE_BYTES = 20 * 1024
CHANGED_PAGES = 10
JOB = "site"
VSFTPD = "/usr/sbin/vsftpd"
TOOLS = ("tidewell", "lftp", "rclone")
# The job's rules and perl's, the same substitutions in the same order, each within a line.
RULES = [
    (r"\b2025\b", r"2026"),
    (r"EUR (\d+)\.(\d\d)", r"$1,$2 EUR"),
]
WORDS = ("harbour tide river stone lantern market bridge orchard quay meadow ferry signal "
         "granite willow beacon anchor compass shingle estuary pier").split()
MB = 1024 * 1024


def fail(message):
    raise SystemExit("site_bench: " + message)


# ---------------------------------------------------------------------------------------------
# The site


def page_paths():
    """Relative paths of every page, in a fixed order."""
    return ["section-%02d/page-%03d.html" % (folder, number)
            for folder in range(FOLDERS) for number in range(PAGES_PER_FOLDER)]


def page_text(path, rng):
    """About PAGE_BYTES of HTML: paragraphs of words, now and then a year or a price."""
    parts = ["<!DOCTYPE html>\n<html><head><title>%s</title></head>\n<body>\n" % path]
    size = len(parts[0])
    while size < PAGE_BYTES:
        words = [rng.choice(WORDS) for _ in range(rng.randint(12, 30))]
        if rng.random() < 0.4:
            words.insert(rng.randrange(len(words)), "(c) 2025")
        if rng.random() < 0.3:
            words.insert(rng.randrange(len(words)),
                         "EUR %d.%02d" % (rng.randint(1, 999), rng.randint(0, 99)))
        line = "<p>%s</p>\n" % " ".join(words)
        parts.append(line)
        size += len(line)
    parts.append("</body></html>\n")
    return "".join(parts)


def generate_site(folder):
    rng = random.Random(27)
    for path in page_paths():
        write_file(os.path.join(folder, path), page_text(path, rng).encode())


def changed_paths():
    """The pages the second step changes: spread over the folders, the same for every tool."""
    return ["section-%02d/page-%03d.html" % (index * 2, index * 5)
            for index in range(CHANGED_PAGES)]


def change_pages(folder):
    """Adds a line to each changed page: a new size, so that no tool can take it as the same."""
    for path in changed_paths():
        with open(os.path.join(folder, path), "ab") as page:
            page.write(b"<p>Revised in 2025, now EUR 19.99</p>\n")


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(data)


def read_file(path):
    with open(path, "rb") as file:
        return file.read()


def files_below(folder):
    """Relative paths of every file below folder."""
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            found.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(found)


def perl_rewrite(source, expected):
    """Copies source to expected and rewrites every copy there with perl, in one perl run."""
    shutil.rmtree(expected, ignore_errors=True)
    shutil.copytree(source, expected)
    program = " ".join("s/%s/%s/g;" % (pattern.replace("/", "\\/"), replacement)
                       for pattern, replacement in RULES)
    names = [os.path.join(expected, path) for path in files_below(expected)]
    subprocess.run(["perl", "-pi", "-e", program] + names, check=True)


def refresh_copy(target, copy):
    """Makes copy hold target's bytes, writing only files whose bytes differ (so that the
    mirroring tools see a new time only on pages that changed)."""
    for path in files_below(target):
        data = read_file(os.path.join(target, path))
        mirrored = os.path.join(copy, path)
        if not os.path.exists(mirrored) or read_file(mirrored) != data:
            write_file(mirrored, data)


def differences(expected, remote, paths):
    """The paths whose remote bytes are not the expected ones (or that are missing)."""
    wrong = []
    for path in paths:
        there = os.path.join(remote, path)
        if not os.path.isfile(there) or read_file(there) != read_file(os.path.join(expected, path)):
            wrong.append(path)
    return wrong


# ---------------------------------------------------------------------------------------------
# The server


class Account:
    """A local account with a random password, removed again by close()."""

    def __init__(self, home):
        self.name = "tw-bench-%d" % os.getpid()
        self.password = "Pw-" + secrets.token_hex(12)
        made = subprocess.run(["/usr/sbin/useradd", "-M", "-d", home, "-s", "/usr/sbin/nologin",
                               self.name], capture_output=True, text=True)
        if made.returncode != 0:
            fail("cannot make the account %s: %s" % (self.name, made.stderr.strip()))
        given = subprocess.run(["/usr/sbin/chpasswd"], capture_output=True, text=True,
                               input="%s:%s\n" % (self.name, self.password))
        if given.returncode != 0:
            self.close()
            fail("cannot give %s a password: %s" % (self.name, given.stderr.strip()))
        self.uid = pwd.getpwnam(self.name).pw_uid

    def close(self):
        subprocess.run(["/usr/sbin/userdel", self.name], capture_output=True)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Vsftpd:
    """vsftpd on 127.0.0.1 serving the account's home; log() is its transfer log."""

    def __init__(self, state, account, home):
        os.chmod(home, 0o755)
        os.chown(home, account.uid, -1)
        empty = os.path.join(state, "empty")
        os.makedirs(empty)
        self.log_path = os.path.join(state, "vsftpd.log")
        config = os.path.join(state, "vsftpd.conf")
        # PAM's default rules for an unknown service (Debian's own one demands a login shell,
        # which the account lacks); no sandbox or namespaces, which containers often forbid.
        with open(config, "w") as file:
            file.write("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nbackground=NO\n"
                       "anonymous_enable=NO\nlocal_enable=YES\nwrite_enable=YES\n"
                       "local_umask=022\nuserlist_enable=NO\npam_service_name=tidewell-bench\n"
                       "seccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
                       "connect_from_port_20=NO\npasv_enable=YES\npasv_address=127.0.0.1\n"
                       "max_per_ip=0\nmax_clients=0\n"
                       "secure_chroot_dir=%s\nxferlog_enable=YES\nvsftpd_log_file=%s\n"
                       % (empty, self.log_path))
        self.port = free_port()
        self.output = open(os.path.join(state, "vsftpd.out"), "w")
        self.process = subprocess.Popen([VSFTPD, config, "-olisten_port=%d" % self.port],
                                        stdout=self.output, stderr=subprocess.STDOUT)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                if self.process.poll() is not None:
                    break
                time.sleep(0.05)
        self.close()
        fail("vsftpd did not start (see %s)" % self.output.name)

    def log(self):
        try:
            with open(self.log_path, errors="replace") as file:
                return file.read()
        except FileNotFoundError:
            return ""

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.output.close()


def stors(log, remote_folder):
    """STORs below remote_folder (the server's own path) that the log holds, done or failed."""
    marker = '"%s/' % remote_folder
    return sum(1 for line in log.splitlines() if " UPLOAD: " in line and marker in line)


# ---------------------------------------------------------------------------------------------
# The tools


def run_measured(argv, env, what):
    """Runs argv to its end: (wall seconds, its peak resident bytes, its standard output)."""
    with tempfile.TemporaryFile() as output, tempfile.TemporaryFile() as errors:
        began = time.perf_counter()
        child = subprocess.Popen(argv, env=env, stdout=output, stderr=errors)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - began
        child.returncode = os.waitstatus_to_exitcode(status)
        output.seek(0)
        errors.seek(0)
        said = output.read().decode(errors="replace")
        if child.returncode != 0:
            fail("%s failed (exit %d):\n%s%s" % (what, child.returncode, said,
                                                  errors.read().decode(errors="replace")[-4000:]))
    return elapsed, usage.ru_maxrss * 1024, said


class Tidewell:
    """The job `site` in a private HOME, XDG_CONFIG_HOME and XDG_STATE_HOME."""

    def __init__(self, program, work, source, target, port, account, connections):
        self.program = program
        home = os.path.join(work, "home")
        os.makedirs(home)
        netrc = os.path.join(home, ".netrc")
        with open(netrc, "w") as file:
            file.write("machine 127.0.0.1 login %s password %s\n"
                       % (account.name, account.password))
        os.chmod(netrc, 0o600)
        self.env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                    "XDG_STATE_HOME": os.path.join(home, "state"), "LANG": "C.UTF-8",
                    "PATH": "/usr/bin:/bin"}
        self.job_file = os.path.join(home, "config", "tidewell", "jobs", JOB + ".ini")
        rules = ""
        for number, (pattern, replacement) in enumerate(RULES, start=1):
            suffix = "" if number == 1 else str(number)
            rules += "SREPLACE%s=%s\r\nTREPLACE%s=%s\r\nREPLACETIME%s=ALL\r\n" % (
                suffix, pattern, suffix, replacement, suffix)
        self.settings = ("[Setting]\r\nSource=%s\r\nTarget=%s\r\nFTPUSER=%s\r\n"
                         "FTPS=127.0.0.1:%d\r\nFTPDIR=tidewell\r\nREPLACE=1\r\n%s"
                         "MODE=Daily\r\nONLYCHANGED=1\r\nENABLED=0\r\n"
                         % (source, target, account.name, port, rules))
        if connections is not None:
            self.settings += "CONNECTIONS=%d\r\n" % connections
        self.write_job()

    def write_job(self, extra=""):
        write_file(self.job_file, (self.settings + extra).encode())

    def run(self, *arguments):
        return run_measured([self.program] + list(arguments) + ["--job", JOB], self.env,
                            "tidewell " + " ".join(arguments))


def lftp_command(account, port, local):
    argv = ["lftp", "--env-password", "-u", account.name, "-p", str(port),
            "-e", "set cmd:fail-exit yes; set ftp:passive-mode yes; "
                  "mirror -R --only-newer %s lftp; quit" % local, "127.0.0.1"]
    return argv, dict(os.environ, LFTP_PASSWORD=account.password, HOME=local + ".lftp-home")


def rclone_command(account, port, local, work):
    obscured = subprocess.run(["rclone", "obscure", "-"], input=account.password, text=True,
                              capture_output=True, check=True).stdout.strip()
    config = os.path.join(work, "rclone.conf")
    with open(config, "w") as file:
        file.write("[bench]\ntype = ftp\nhost = 127.0.0.1\nport = %d\nuser = %s\npass = %s\n"
                   % (port, account.name, obscured))
    os.chmod(config, 0o600)
    # vsftpd cannot set a file's time, so rclone compares sizes alone (without --size-only it
    # tries to set the time of every page whose listed time differs, and fails).
    return (["rclone", "--config", config, "sync", "--size-only", local, "bench:rclone"],
            dict(os.environ))


# ---------------------------------------------------------------------------------------------
# The run


def progress(text):
    print("site_bench: " + text, file=sys.stderr, flush=True)


def goal(passed):
    return "PASS" if passed else "MISS"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("tidewell")
    parser.add_argument("--connections", type=int, default=None,
                        help="CONNECTIONS=N in the job (left out by default)")
    options = parser.parse_args()
    if options.connections is not None and options.connections < 1:
        fail("--connections needs a number of at least 1")
    tidewell_program = os.path.abspath(options.tidewell)
    if not os.access(tidewell_program, os.X_OK):
        fail("%s is not a program" % tidewell_program)
    if os.geteuid() != 0:
        # The rest of the benchmark stands without this case; say so instead of failing it.
        progress("skipped: vsftpd logs in a throwaway system account, which only root can make")
        return
    for tool in ("perl", "lftp", "rclone", VSFTPD):
        if shutil.which(tool) is None:
            fail("%s is missing (scripts/install-deps.sh --bench installs it)" % tool)

    work = tempfile.mkdtemp(prefix="tidewell-site-")
    os.chmod(work, 0o755)  # the account's home lies below it
    account = server = None
    failures = []
    try:
        source = os.path.join(work, "source")
        target = os.path.join(work, "target")
        copy = os.path.join(work, "published-copy")
        home = os.path.join(work, "ftp")
        expected = os.path.join(work, "expected")
        first_expected = os.path.join(work, "expected-first")
        os.makedirs(home)
        generate_site(source)
        os.makedirs(target)
        account = Account(home)
        server = Vsftpd(os.path.join(work, "vsftpd"), account, home)
        for tool in TOOLS:
            os.makedirs(os.path.join(home, tool))
            os.chown(os.path.join(home, tool), account.uid, -1)
        tidewell = Tidewell(tidewell_program, work, source, target, server.port, account,
                            options.connections)
        lftp_argv, lftp_env = lftp_command(account, server.port, copy)
        os.makedirs(lftp_env["HOME"])
        rclone_argv, rclone_env = rclone_command(account, server.port, copy, work)
        pages = page_paths()
        largest = max(os.path.getsize(os.path.join(source, path)) for path in pages)

        rows = []
        wanted_stors = {"first publish": len(pages), "10 changed": CHANGED_PAGES,
                        "unchanged": 0}
        for step in ("first publish", "10 changed", "unchanged"):
            if step == "10 changed":
                change_pages(source)
            row = {"step": step}
            before = server.log()
            row["tidewell s"], row["rss"], said = tidewell.run("--run-once")
            progress("%s: Tidewell %.2f s: %s" % (step, row["tidewell s"],
                                                  said.strip().splitlines()[-1]))
            refresh_copy(target, copy)
            row["lftp s"], _, _ = run_measured(lftp_argv, lftp_env, "lftp mirror -R")
            progress("%s: lftp %.2f s" % (step, row["lftp s"]))
            row["rclone s"], _, _ = run_measured(rclone_argv, rclone_env, "rclone sync")
            progress("%s: rclone %.2f s" % (step, row["rclone s"]))
            after = server.log()
            for tool in TOOLS:
                folder = os.path.join(home, tool)
                row[tool] = stors(after, folder) - stors(before, folder)
            if row["tidewell"] != wanted_stors[step]:
                failures.append("%s: Tidewell sent %d STORs, not %d"
                                % (step, row["tidewell"], wanted_stors[step]))
            rows.append(row)
            if step == "first publish":
                perl_rewrite(source, first_expected)

        perl_rewrite(source, expected)
        bytes_wrong = {tool: differences(expected, os.path.join(home, tool), pages)
                       for tool in TOOLS}
        if bytes_wrong["tidewell"]:
            failures.append("%d pages on the server are not what perl rewrites, e.g. %s"
                            % (len(bytes_wrong["tidewell"]), bytes_wrong["tidewell"][0]))
        leftovers = sorted(set(files_below(os.path.join(home, "tidewell"))) - set(pages))

        print()
        print("A site of %d pages (%.1f KB each at most) in %d folders, kept on vsftpd on "
              "127.0.0.1: Tidewell --run-once --job (ONLYCHANGED=1%s) beside lftp mirror -R "
              "--only-newer and rclone sync of the pages it rewrote. STORs from vsftpd's "
              "transfer log; peak = Tidewell's largest resident memory."
              % (len(pages), largest / 1024, FOLDERS,
                 "" if options.connections is None else ", CONNECTIONS=%d" % options.connections))
        print()
        print("%-14s %11s %8s %10s %15s %7s %8s %8s" % (
            "step", "Tidewell s", "lftp s", "rclone s", "Tidewell STORs", "lftp", "rclone",
            "peak MB"))
        for row in rows:
            print("%-14s %11.2f %8.2f %10.2f %15d %7d %8d %8.1f" % (
                row["step"], row["tidewell s"], row["lftp s"], row["rclone s"],
                row["tidewell"], row["lftp"], row["rclone"], row["rss"] / MB))
        print()
        for row in rows:
            faster = min(row["lftp s"], row["rclone s"])
            print("%s  %s: Tidewell %.2f s, at most the faster peer's %.2f s" % (
                goal(row["tidewell s"] <= faster), row["step"], row["tidewell s"], faster))
        unchanged = rows[2]
        print("%s  unchanged: under 1 s with no STOR (%.2f s, %d STORs)" % (
            goal(unchanged["tidewell s"] < 1 and unchanged["tidewell"] == 0),
            unchanged["tidewell s"], unchanged["tidewell"]))
        peak = max(row["rss"] for row in rows)
        limit = 3 * largest + 64 * MB
        print("%s  memory: peak %.1f MB below 3 x largest page + 64 MB = %.1f MB" % (
            goal(peak < limit), peak / MB, limit / MB))
        print("%s  bytes: every page on the server is the page perl rewrites from its source"
              " (lftp %s, rclone %s)" % (
                  "OK  " if not bytes_wrong["tidewell"] else "FAIL",
                  "agrees" if not bytes_wrong["lftp"] else "%d differ" % len(bytes_wrong["lftp"]),
                  "agrees" if not bytes_wrong["rclone"] else
                  "%d differ" % len(bytes_wrong["rclone"])))
        if leftovers:
            print("note: files in Tidewell's remote folder that are no pages: %s"
                  % ", ".join(leftovers[:5]))

        report_delete_and_rollback(tidewell, server, account, source, home, first_expected,
                                   pages)
    finally:
        if server is not None:
            server.close()
        if account is not None:
            account.close()
        shutil.rmtree(work, ignore_errors=True)

    if failures:
        for failure in failures:
            print("FAIL  " + failure)
        sys.exit(1)


def report_delete_and_rollback(tidewell, server, account, source, home, first_expected, pages):
    """Report-only: DELETE=1 removes the page whose source is gone and nothing else; then
    --rollback to the first version puts every page of it back."""
    remote = os.path.join(home, "tidewell")
    gone = pages[-1]
    planted = os.path.join(remote, os.path.dirname(gone), "planted.html")
    write_file(planted, b"<p>not the job's</p>\n")
    os.chown(planted, account.uid, -1)
    os.remove(os.path.join(source, gone))
    tidewell.write_job("DELETE=1\r\n")
    seconds, _, _ = tidewell.run("--run-once")
    tidewell.write_job()
    removed = not os.path.exists(os.path.join(remote, gone))
    survived = os.path.exists(planted) and read_file(planted) == b"<p>not the job's</p>\n"
    print("%s  DELETE=1: %s %s, the planted file %s (%.2f s)" % (
        "OK  " if removed and survived else "FAIL", gone,
        "removed" if removed else "still there", "survived" if survived else "is gone",
        seconds))

    before = server.log()
    seconds, _, _ = tidewell.run("--rollback", "--version", "1")
    sent = stors(server.log(), remote) - stors(before, remote)
    wrong = differences(first_expected, remote, pages)
    print("%s  --rollback --version 1: %s (%d STORs, %.2f s)" % (
        "OK  " if not wrong else "FAIL",
        "every page of the first version is back" if not wrong else
        "%d pages differ from it, e.g. %s" % (len(wrong), wrong[0]), sent, seconds))


if __name__ == "__main__":
    main()
