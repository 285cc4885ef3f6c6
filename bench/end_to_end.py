#!/usr/bin/env python3
"""One whole update of a large page, measured beside the shell tools a user would pick instead.

Usage: end_to_end.py TIDEWELL DATA_FOLDER [MEGABYTES]

Builds a page of MEGABYTES (default 40) MB from the HTML of DATA_FOLDER, starts a local FTP
server (tests/support/ftp_server.py, pyftpdlib on 127.0.0.1) and then, paired in each round so
that both see the same machine, runs
  - `TIDEWELL --run-once`: read the page, rewrite it, write the target file, upload it, and
  - `perl -pe 's/.../.../g' page > out` followed by `curl -T out ftp://...`,
each with the same rewrite: once with one rule, once with ten rules (perl with the same ten
substitutions). Prints for each the best wall time of each over the rounds, the peak resident
memory of each (for perl and curl, the larger of the two), Tidewell's memory against the page's
size and its time against perl and curl's, and whether both uploaded the same bytes.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROUNDS = 3
USER = "bench"
PASSWORD = "bench-password"
# The same rewrites in both, every one of them within a line, since perl -pe sees one line at a
# time. One rule: every class attribute's value gets a prefix. Ten rules: that and nine more of
# the kinds a page's upkeep asks for (tags, addresses, dates, entities), each on the result of
# the one before.
ONE_RULE = [(r'class="([^"\n]*)"', r'class="x-$1"')]
TEN_RULES = ONE_RULE + [
    (r'href="http://', r'href="https://'),
    (r'<b>', r'<strong>'),
    (r'</b>', r'</strong>'),
    (r'\bcolor\b', r'colour'),
    (r'(\d{4})-(\d{2})-(\d{2})', r'$3.$2.$1'),
    (r'<br>', r'<br/>'),
    (r'&nbsp;', r'&#160;'),
    (r'id="([a-z]+)"', r'id="p-$1"'),
    (r'<p>', r'<p class="t">'),
]
CASES = [("1 rule", ONE_RULE), ("10 rules", TEN_RULES)]


def settings_rules(rules):
    """The rules as settings keys: rule 1 in SREPLACE, rule N in SREPLACEN."""
    lines = ""
    for number, (pattern, replacement) in enumerate(rules, start=1):
        suffix = "" if number == 1 else str(number)
        lines += "SREPLACE%s=%s\r\nTREPLACE%s=%s\r\nREPLACETIME%s=ALL\r\n" % (
            suffix, pattern, suffix, replacement, suffix)
    return lines


def perl_program(rules):
    return " ".join("s/%s/%s/g;" % (pattern.replace("/", "\\/"), replacement.replace("/", "\\/"))
                    for pattern, replacement in rules)


def build_page(data_folder, megabytes, path):
    with open(os.path.join(data_folder, "pages.html"), "rb") as source:
        piece = source.read()
    wanted = megabytes * 1024 * 1024
    with open(path, "wb") as page:
        written = 0
        while written < wanted:
            chunk = piece[: wanted - written]
            page.write(chunk)
            written += len(chunk)


def start_server(home, events):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support",
                          "ftp_server.py")
    server = subprocess.Popen([sys.executable, script, home, USER, PASSWORD, events],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline().split()
    if len(line) != 2 or line[0] != "PORT":
        server.kill()
        raise SystemExit("end_to_end: the FTP server did not start")
    return server, int(line[1])


def measured(argv, stdout=None, env=None):
    """Runs argv to its end; its wall time in seconds and peak resident memory in bytes."""
    began = time.perf_counter()
    child = subprocess.Popen(argv, stdout=stdout, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - began
    errors = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("end_to_end: %s failed:\n%s" % (argv[0], errors))
    return elapsed, usage.ru_maxrss * 1024


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    tidewell = os.path.abspath(sys.argv[1])
    data_folder = sys.argv[2]
    megabytes = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    for tool in ("perl", "curl"):
        if shutil.which(tool) is None:
            raise SystemExit("end_to_end: %s is missing" % tool)

    work = tempfile.mkdtemp(prefix="tidewell-e2e-")
    server = None
    try:
        home = os.path.join(work, "server")
        target = os.path.join(work, "target")
        os.makedirs(home)
        os.makedirs(target)
        page = os.path.join(work, "page.html")
        build_page(data_folder, megabytes, page)
        size = os.path.getsize(page)
        server, port = start_server(home, os.path.join(work, "events"))

        password = os.path.join(work, "password")
        with open(password, "w") as file:
            file.write(PASSWORD + "\n")
        os.chmod(password, 0o600)
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_STATE_HOME=os.path.join(work, "state"))
        rewritten = os.path.join(work, "out.html")
        mb = 1024 * 1024
        print()
        print("One update of a %.1f MB page (rewrite it with 1 or 10 rules, write, upload to "
              "pyftpdlib on 127.0.0.1), best of %d paired rounds. peak = largest resident "
              "memory; x page = peak / page size; time ratio = Tidewell / (perl + curl)."
              % (size / mb, ROUNDS))
        print()
        print("%-30s %9s %10s %8s %11s %6s" % ("run", "seconds", "peak MB", "x page",
                                                "time ratio", "agree"))
        for index, (name, rules) in enumerate(CASES):
            ours_folder = "tidewell-%d" % index
            tools_folder = "tools-%d" % index
            os.makedirs(os.path.join(home, ours_folder))
            os.makedirs(os.path.join(home, tools_folder))
            settings = os.path.join(work, "Setting-%d.ini" % index)
            with open(settings, "w", newline="") as file:
                file.write("[Setting]\r\nSource=%s\r\nTarget=%s\r\n%sFTPUSER=%s\r\n"
                           "FTPS=127.0.0.1:%d\r\nFTPDIR=%s\r\nREPLACE=1\r\nMODE=Daily\r\n"
                           % (page, target, settings_rules(rules), USER, port, ours_folder))
            url = "ftp://%s:%s@127.0.0.1:%d/%s/page.html" % (USER, PASSWORD, port, tools_folder)
            program = perl_program(rules)

            best = {"tidewell": None, "tools": None}
            peak = {"tidewell": 0, "tools": 0}
            for _ in range(ROUNDS):
                seconds, memory = measured([tidewell, "--run-once", "--settings", settings,
                                            "--password-file", password], env=env,
                                           stdout=subprocess.DEVNULL)
                peak["tidewell"] = max(peak["tidewell"], memory)
                best["tidewell"] = min(best["tidewell"] or seconds, seconds)
                with open(rewritten, "wb") as out:
                    perl_seconds, perl_memory = measured(["perl", "-pe", program, page],
                                                         stdout=out)
                curl_seconds, curl_memory = measured(["curl", "-sS", "-T", rewritten, url])
                seconds = perl_seconds + curl_seconds
                peak["tools"] = max(peak["tools"], perl_memory, curl_memory)
                best["tools"] = min(best["tools"] or seconds, seconds)

            with open(os.path.join(home, ours_folder, "page.html"), "rb") as ours, \
                    open(os.path.join(home, tools_folder, "page.html"), "rb") as theirs:
                agree = "yes" if ours.read() == theirs.read() else "NO"
            print("%-30s %9.2f %10.1f %8.2f %11.2f %6s" % (
                "tidewell --run-once, " + name, best["tidewell"], peak["tidewell"] / mb,
                peak["tidewell"] / size, best["tidewell"] / best["tools"], agree))
            print("%-30s %9.2f %10.1f %8.2f %11s %6s" % (
                "perl -pe ... && curl -T", best["tools"], peak["tools"] / mb,
                peak["tools"] / size, "", ""))
    finally:
        if server is not None:
            server.stdin.close()
            server.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
