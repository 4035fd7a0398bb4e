#!/usr/bin/env python3
"""The benchmark harness (run by bench/run.sh).

Generates the demo applicant database with `burs-batch demo`, then runs each
job of the batch tool and its floor (a minimal program in bench/ doing the
same work through the same ODBC driver with the same durability) and, for
the evaluation and two spreadsheet listings, a plain Python peer,
interleaved A B A B ..., several times. Prints per job and program the median and spread of wall and CPU
time and the peak memory, and the ratios to the floors, with the machine
and the date. Nothing here judges a time: the exit status is not 0 only
when a program fails or the harness cannot run.
"""

import argparse
import datetime
import glob
import hashlib
import os
import pwd
import platform
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FLOORS = ["floor_evaluate", "floor_transfer", "floor_text", "floor_export", "floor_listing"]
MEASURE = None  # build/bench/measure, set once the build is known


class HarnessError(Exception):
    pass


def parse_args():
    ap = argparse.ArgumentParser(prog="bench/run.sh", description="Runs every job against its floor.")
    ap.add_argument("--size", type=int, default=20000, help="applicants in the demo database (default 20000)")
    ap.add_argument("--runs", type=int, default=5, help="runs of each program (default 5)")
    ap.add_argument("--scaling", metavar="SIZES", nargs="?", const="2000,20000,100000",
                    help="also the evaluation at these sizes (default 2000,20000,100000)")
    ap.add_argument("--jobs", default="evaluate,evaluate-window,results,transfer,text,ascii,check,listings",
                    help="jobs to run, comma-separated; 'listings' stands for the five listing-* jobs "
                         "(default: all)")
    ap.add_argument("--postgres", action="store_true",
                    help="the full export on PostgreSQL too (run.sh starts the tests' server)")
    ap.add_argument("--mariadb", action="store_true",
                    help="the full export on MariaDB too (run.sh starts the tests' server)")
    ap.add_argument("--build", default=os.environ.get("BURS_BUILD_DIR", "build"), help="build directory")
    ap.add_argument("--no-build", action="store_true", help="use the programs as they are built")
    ap.add_argument("--work", help="directory for the data (default: a new one under the temporary directory)")
    ap.add_argument("--keep", action="store_true", help="keep the data afterwards")
    return ap.parse_args()


# ---------------------------------------------------------------------------
# Running one program and measuring it.

class Sample:
    def __init__(self, wall, cpu, rss_kb):
        self.wall, self.cpu, self.rss_kb = wall, cpu, rss_kb


def measure(cmd, cwd, stdout_path=None, env=None):
    """Runs cmd through the measuring launcher; returns its Sample and its
    standard output (unless it went to stdout_path)."""
    err = tempfile.TemporaryFile()
    out = open(stdout_path, "wb") if stdout_path else tempfile.TemporaryFile()
    fd, report = tempfile.mkstemp(prefix="burs-measure-")
    os.close(fd)
    try:
        proc = subprocess.run([MEASURE, report] + cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                              env=env)
        with open(report) as f:
            fields = f.read().split()
    finally:
        os.remove(report)
    out.seek(0)
    text = out.read().decode("utf-8", "replace") if not stdout_path else ""
    out.close()
    if proc.returncode != 0 or len(fields) != 3:
        err.seek(0)
        shown = " ".join(re.sub(r"(?i)(pwd|password)=[^;]*", r"\1=***", c) for c in cmd)
        raise HarnessError("%s failed (exit %d):\n%s" % (shown, proc.returncode,
                                                         err.read().decode("utf-8", "replace")[-2000:]))
    err.close()
    return Sample(float(fields[0]), float(fields[1]), int(fields[2])), text


def remove(*paths):
    for p in paths:
        for q in (p, p + "-wal", p + "-shm"):
            if os.path.lexists(q):
                os.remove(q)


class Program:
    """One program of a job: the product, a floor or a peer."""

    def __init__(self, role, name, cmd, cwd, prepare=None, stdout=None, check=None, env=None):
        self.role, self.name, self.cmd, self.cwd = role, name, cmd, cwd
        self.prepare, self.stdout, self.check, self.env = prepare, stdout, check, env
        self.samples = []
        self.output = ""
        self.outputs = []  # every run's, in order

    def run_once(self):
        if self.prepare:
            self.prepare()
        sample, self.output = measure(self.cmd, self.cwd, self.stdout, self.env)
        self.outputs.append(self.output)
        if self.check:
            self.check(self.output)
        self.samples.append(sample)

    def median(self, what):
        return statistics.median(getattr(s, what) for s in self.samples)

    def spread(self, what):
        values = [getattr(s, what) for s in self.samples]
        return min(values), max(values)


class Job:
    def __init__(self, key, title, programs, goals, after=None):
        self.key, self.title, self.programs, self.goals, self.after = key, title, programs, goals, after
        self.notes = []
        self.summary_rows = []  # more rows of the summary table, from `after`

    def product(self):
        return self.programs[0]

    def find(self, role):
        return next(p for p in self.programs if p.role == role)


def run_job(job, runs):
    print("  %s:" % job.title, end="", flush=True)
    for _ in range(runs):
        for p in job.programs:
            p.run_once()
        print(".", end="", flush=True)
    print()
    if job.after:
        job.after(job)


# ---------------------------------------------------------------------------
# The environment.

def sh(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


def build(build_dir):
    # Configured anew (keeping the cache's options), so that new targets exist.
    sh(["cmake", "-S", ROOT, "-B", build_dir])
    subprocess.run(["cmake", "--build", build_dir, "-j%d" % (os.cpu_count() or 2), "--target", "burs-batch", "measure",
                    "window_evaluate"] + FLOORS,
                   check=True, stdout=subprocess.DEVNULL)


def sqlite_odbc_driver():
    """The SQLite ODBC driver, found where the batch tool looks for it."""
    dirs = glob.glob("/usr/lib/*-linux-*/odbc") + ["/usr/lib/odbc", "/usr/lib64/odbc", "/usr/local/lib/odbc",
                                                     "/usr/lib64", "/usr/lib", "/usr/local/lib"]
    for d in dirs:
        lib = os.path.join(d, "libsqlite3odbc.so")
        if os.path.exists(lib):
            return lib
    raise HarnessError("the SQLite ODBC driver (libsqlite3odbc.so, package libsqliteodbc) is not installed")


def first_line(path, prefix):
    try:
        with open(path) as f:
            for line in f:
                if line.startswith(prefix):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "?"


def package_version(name):
    try:
        return sh(["dpkg-query", "-W", "-f", "${Version}", name]).strip()
    except (OSError, subprocess.CalledProcessError):
        return "?"


def machine(build_dir):
    mem_kb = first_line("/proc/meminfo", "MemTotal")
    os_name = "?"
    if os.path.exists("/etc/os-release"):
        for line in open("/etc/os-release"):
            if line.startswith("PRETTY_NAME="):
                os_name = line.split("=", 1)[1].strip().strip('"')
    build_type = "?"
    cache = os.path.join(build_dir, "CMakeCache.txt")
    if os.path.exists(cache):
        for line in open(cache):
            if line.startswith("CMAKE_BUILD_TYPE:"):
                # Empty: the project's default.
                build_type = line.split("=", 1)[1].strip() or "RelWithDebInfo"
    try:
        commit = sh(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"]).strip()
    except (OSError, subprocess.CalledProcessError):
        commit = "?"
    load = " ".join("%.1f" % x for x in os.getloadavg())
    return [
        ("Date", datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")),
        ("Machine", "%s, %d CPUs, %s RAM" % (first_line("/proc/cpuinfo", "model name"), os.cpu_count() or 0,
                                              "%.0f GiB" % (int(mem_kb.split()[0]) / 2**20) if mem_kb != "?" else "?")),
        ("System", "%s, Linux %s" % (os_name, platform.release())),
        ("Load average at start", load),
        ("Build", "%s, commit %s" % (build_type, commit)),
        ("SQLite", "%s; ODBC driver libsqliteodbc %s" % (package_version("libsqlite3-0"),
                                                         package_version("libsqliteodbc"))),
        ("Python", platform.python_version()),
        ("Spreadsheets", "libxlsxwriter %s; the peer's Python xlsxwriter %s" % (
            package_version("libxlsxwriter4"), python_xlsxwriter_version())),
    ]


# ---------------------------------------------------------------------------
# The jobs.

class Setup:
    def __init__(self, args, work):
        self.args, self.work = args, work
        self.build = os.path.abspath(args.build)
        self.batch = os.path.join(self.build, "bin", "burs-batch")
        self.bench = os.path.join(self.build, "bench")
        self.driver = sqlite_odbc_driver()

    def floor(self, name):
        return os.path.join(self.bench, name)

    def make_demo(self, dirname, applicants):
        d = os.path.join(self.work, dirname)
        os.makedirs(d, exist_ok=True)
        reg = os.path.join(d, "registry.reg")
        measure([self.batch, "--dir", d, "--registry", reg, "demo", "--applicants", str(applicants)], d)
        # The floors connect as the demo's connection setting does.
        return d, reg, "Driver=%s;Database=%s;StepAPI=1" % (self.driver, os.path.join(d, "ogr_burs.db"))

    def tool(self, d, reg, *command):
        return [self.batch, "--dir", d, "--registry", reg] + list(command)


def count_in(text, label):
    # "Başvuru Sayısı : 18300, kaydedilen: 18300, ..."
    for part in text.replace("\n", ",").split(","):
        if label in part:
            return int(part.split(":")[1])
    raise HarnessError("no %r in %r" % (label, text))


def total_sum(path, table):
    with sqlite3.connect("file:%s?mode=ro" % path, uri=True) as db:
        return db.execute("SELECT count(*), sum(TOPLAM) FROM %s" % table).fetchone()


def same_bytes(job, a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        if fa.read() != fb.read():
            job.notes.append("WARNING: %s and %s differ: the floor no longer writes the same bytes"
                             % (os.path.basename(a), os.path.basename(b)))


def evaluation_job(s, d, reg, conn, key="evaluate", title=None, peer=True):
    result = os.path.join(d, "Sonuc.tps")
    floor_out = os.path.join(d, "floor_evaluate.tps")
    peer_out = os.path.join(d, "peer_evaluate.tps")
    programs = [
        Program("product", "burs-batch evaluate", s.tool(d, reg, "evaluate"), d, prepare=lambda: remove(result)),
        Program("floor", "floor_evaluate (wide text)", [s.floor("floor_evaluate"), conn, floor_out], d,
                prepare=lambda: remove(floor_out)),
    ]
    if peer:
        programs.append(Program("narrow floor", "floor_evaluate --narrow (the driver's UTF-8)",
                                [s.floor("floor_evaluate"), "--narrow", conn, floor_out], d,
                                prepare=lambda: remove(floor_out)))
    if peer:
        programs.append(Program("peer", "peer_evaluate.py (Python sqlite3)",
                                [sys.executable, os.path.join(ROOT, "bench", "peer_evaluate.py"),
                                 os.path.join(d, "ogr_burs.db"), peer_out], d, prepare=lambda: remove(peer_out)))

    def after(job):
        stored = count_in(job.product().output, "kaydedilen")
        job.count = stored
        if int(job.find("floor").output.split()[0]) != stored:
            job.notes.append("WARNING: the floor stored %s rows, the product %d" % (job.find("floor").output, stored))
        if peer:
            mine, theirs = total_sum(result, "records"), total_sum(peer_out, "results")
            if mine != theirs:
                job.notes.append("WARNING: the peer's totals (count, sum) %s differ from the product's %s"
                                 % (theirs, mine))
        remove(floor_out, peer_out)

    goals = [("floor", "<=", 1.15)] + ([("narrow floor", "<=", None), ("peer", ">=", 2.0)] if peer else [])
    return Job(key, title or "Evaluation, batch", programs, goals, after)


def window_evaluation_job(s, d, reg):
    """The evaluation in its window (offscreen, every criterion shown through
    the throttled redraw) against the batch tool's run of the same work."""
    result = os.path.join(d, "Sonuc.tps")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    programs = [
        Program("product", "window_evaluate (the window DEGERLENDIRME, offscreen)",
                [s.floor("window_evaluate"), reg], d, prepare=lambda: remove(result), env=env),
        Program("batch run", "burs-batch evaluate", s.tool(d, reg, "evaluate"), d, prepare=lambda: remove(result)),
    ]

    def after(job):
        listed = int(job.product().output.split()[1])
        stored = count_in(job.find("batch run").output, "kaydedilen")
        if listed != stored:
            job.notes.append("WARNING: the window listed %d applicants, the batch run stored %d" % (listed, stored))

    return Job("evaluate-window", "Evaluation in the window", programs, [("batch run", "<=", 1.2)], after)


def results_job(s, d, reg):
    out = os.path.join(d, "results.txt")
    floor_out = os.path.join(d, "results_floor.txt")
    query = ("SELECT OGRNO,OGRADI,OGRSOY,TOPLAM,BIRADI,BOLADI FROM records "
             "ORDER BY TOPLAM DESC,OGRNO")
    programs = [
        Program("product", "burs-batch results --sort score", s.tool(d, reg, "results", "--sort", "score"), d,
                stdout=out),
        Program("floor", "sqlite3 (same columns, same order)",
                ["sqlite3", "-readonly", "-separator", "\t", os.path.join(d, "Sonuc.tps"), query], d,
                stdout=floor_out),
    ]

    def after(job):
        a, b = sum(1 for _ in open(out, "rb")), sum(1 for _ in open(floor_out, "rb"))
        if a != b:
            job.notes.append("WARNING: the product printed %d lines, the floor %d" % (a, b))

    return Job("results", "Results load + sort by score", programs, [("floor", "<=", 2.0)], after)


def transfer_job(s, d, reg):
    floor_out = os.path.join(d, "floor_SSONUC.tps")
    programs = [
        Program("product", "burs-batch transfer", s.tool(d, reg, "transfer"), d),
        Program("floor", "floor_transfer", [s.floor("floor_transfer"), os.path.join(d, "Sonuc.tps"), floor_out], d,
                prepare=lambda: remove(floor_out)),
    ]

    def after(job):
        a = sqlite3.connect(os.path.join(d, "SSONUC.tps")).execute("SELECT count(*) FROM records").fetchone()[0]
        b = sqlite3.connect(floor_out).execute("SELECT count(*) FROM records").fetchone()[0]
        if a != b:
            job.notes.append("WARNING: the product wrote %d rankings, the floor %d" % (a, b))

    return Job("transfer", "Ranked transfer (SSONUC.tps)", programs, [("floor", "<=", 2.0)], after)


def text_job(s, d, reg):
    out = os.path.join(d, "SSONUCS.TXT")
    floor_out = os.path.join(d, "floor_SSONUCS.TXT")
    programs = [
        # The listing appends to a file that is there: each run starts without it.
        Program("product", "burs-batch text SSONUC.tps", s.tool(d, reg, "text", "SSONUC.tps"), d,
                prepare=lambda: remove(out)),
        Program("floor", "floor_text", [s.floor("floor_text"), os.path.join(d, "SSONUC.tps"), floor_out], d,
                prepare=lambda: remove(floor_out)),
    ]
    return Job("text", "Text listing (SSONUCS.TXT)", programs, [("floor", "<=", 2.0)],
               lambda job: same_bytes(job, out, floor_out))


def export_job(s, d, reg, conn, key="ascii", title="Full export BILGI.TXT, SQLite", goal=5.0):
    out = os.path.join(d, "BILGI.TXT")
    floor_out = os.path.join(d, "floor_BILGI.TXT")
    programs = [
        Program("product", "burs-batch ascii", s.tool(d, reg, "ascii"), d),
        Program("floor", "floor_export (one ordered pass)",
                [s.floor("floor_export"), conn, os.path.join(d, "Sonuc.tps"), floor_out], d,
                prepare=lambda: remove(floor_out)),
    ]
    return Job(key, title, programs, [("floor", "<=", goal)], lambda job: same_bytes(job, out, floor_out))


# The spreadsheet listings. Before a listing's runs, floor_listing runs it
# once as the batch tool does and dumps the cells its workbook handed the
# writer; the floor writes exactly those with libxlsxwriter alone, the peer
# with Python's xlsxwriter. The capture runs with the others too, for the
# time of each phase inside the program.
LISTINGS = [("general", "General listing", True), ("department", "Department listing", False),
            ("surname", "Surname listing", False), ("parttime", "Part-time listing", False),
            ("full", "Full listing", True)]
PYTHON_XLSXWRITER = []  # the interpreter that has xlsxwriter, once looked for


def python_with_xlsxwriter():
    if not PYTHON_XLSXWRITER:
        found = None
        for exe in (sys.executable, "/usr/bin/python3"):
            if exe and os.path.exists(exe) and subprocess.run([exe, "-c", "import xlsxwriter"],
                                                              capture_output=True).returncode == 0:
                found = exe
                break
        PYTHON_XLSXWRITER.append(found)
    return PYTHON_XLSXWRITER[0]


def python_xlsxwriter_version():
    python = python_with_xlsxwriter()
    if not python:
        return "(none)"
    return sh([python, "-c", "import sys, xlsxwriter; print(xlsxwriter.__version__, 'on Python', "
                                     "sys.version.split()[0])"]).strip()


def fields_of(text):
    """'a=1 b=2.5 ...' -> {'a': 1.0, 'b': 2.5, ...} (numbers only)."""
    out = {}
    for word in text.split():
        if "=" in word:
            k, v = word.split("=", 1)
            try:
                out[k] = float(v)
            except ValueError:
                pass
    return out


def median_field(program, key):
    values = [fields_of(o).get(key) for o in program.outputs]
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def sheet_members(path):
    """Digests of the members of an .xlsx file that hold the sheet and its
    formats (the document's properties hold the time it was written)."""
    out = {}
    with zipfile.ZipFile(path) as z:
        for n in z.namelist():
            if n == "docProps/core.xml":
                continue
            h = hashlib.sha256()
            with z.open(n) as f:
                for chunk in iter(lambda: f.read(1 << 20), b""):
                    h.update(chunk)
            out[n] = h.digest()
    return out


def cells_in(path):
    count, tail = 0, b""
    with zipfile.ZipFile(path) as z, z.open("xl/worksheets/sheet1.xml") as f:
        while True:
            chunk = f.read(1 << 20)
            if not chunk:
                return count
            data = tail + chunk
            count += data.count(b"<c ")
            tail = data[-2:]
            count -= tail.count(b"<c ")  # never counted twice: "<c " is 3 bytes


def listing_job(s, d, reg, name, title, with_peer):
    key = "listing-" + name
    dump = os.path.join(d, key + ".dump")
    out, floor_out, peer_out, phases_out = (os.path.join(d, "%s-%s.xlsx" % (key, who))
                                            for who in ("product", "floor", "peer", "phases"))
    floor = s.floor("floor_listing")
    capture = [floor, "capture", name, dump, "--dir", d, "--registry", reg]
    _, captured = measure(capture + ["--out", phases_out], d)
    # The same program on an empty result file: what the process costs
    # whatever it lists.
    empty = os.path.join(s.work, "empty-listing")
    os.makedirs(empty, exist_ok=True)
    base, _ = measure([s.batch, "--dir", empty, "listing", name, "--out", os.path.join(empty, "x.xlsx")], empty)
    programs = [
        Program("product", "burs-batch listing %s --out" % name, s.tool(d, reg, "listing", name, "--out", out), d),
        Program("floor", "floor_listing write (the captured cells, libxlsxwriter alone)",
                [floor, "write", dump, floor_out], d),
    ]
    python = python_with_xlsxwriter() if with_peer else None
    if python:
        programs.append(Program("peer", "peer_listing.py (the captured cells, Python xlsxwriter)",
                                [python, os.path.join(ROOT, "bench", "peer_listing.py"), dump, peer_out], d))
    programs.append(Program("phases", "floor_listing capture (the listing in-process, each phase timed; then its cells dumped)",
                            capture + ["--out", phases_out], d))

    def after(job):
        if sheet_members(out) != sheet_members(floor_out):
            job.notes.append("WARNING: the floor's file differs from the product's: not the same cells and formats")
        cells = int(fields_of(captured).get("cells", 0))
        if python and cells_in(peer_out) != cells:
            job.notes.append("WARNING: the peer wrote %d cells, the product %d" % (cells_in(peer_out), cells))
        phases = job.find("phases")
        load, build, write = (median_field(phases, k) for k in ("load", "build", "write"))
        own = median_field(job.find("floor"), "write")
        text_mb = fields_of(captured).get("text_MB", 0.0)
        peak_mb = max(x.rss_kb for x in job.product().samples) / 1024
        base_mb = base.rss_kb / 1024
        job.notes.append("%d cells, %.2f MB of text in them (%.1f MB held by the workbook)" % (
            cells, text_mb, fields_of(captured).get("held_MB", 0.0)))
        job.notes.append("in-process, medians: load %.3f s, build %.3f s, write %.3f s; the floor's own write "
                         "(without reading its dump) %.3f s: build + write / floor's write %.2f×" % (
                             load, build, write, own, (build + write) / own))
        job.summary_rows.append((job.title, "floor's own write: build + write in-process", "%.2f×" % (
            (build + write) / own), "", "≤ 1.25×", "met" if (build + write) / own <= 1.25 else "missed"))
        if python:
            peer_own = median_field(job.find("peer"), "write")
            job.notes.append("the peer's own write %.3f s: %.2f× the product's build + write" % (
                peer_own, peer_own / (build + write)))
            job.summary_rows.append((job.title, "peer's own write / product's build + write", "%.2f×" % (
                peer_own / (build + write)), "", "≥ 4.00×", "met" if peer_own / (build + write) >= 4 else "missed"))
        text_mib = max(text_mb * 1e6 / 2**20, 1e-9)
        memory = peak_mb / text_mib
        job.notes.append("peak memory %.1f MiB: %.2f× the text; the same listing of an empty file %.1f MiB, "
                         "so %.1f MiB for the listing itself (%.2f× the text)" % (
                             peak_mb, memory, base_mb, peak_mb - base_mb, (peak_mb - base_mb) / text_mib))
        if with_peer:
            job.summary_rows.append((job.title, "peak memory / text in the cells (above an empty listing's)",
                                     "%.2f× (%.2f×)" % (memory, (peak_mb - base_mb) / text_mib), "", "≤ 2.00×",
                                     "met" if memory <= 2 else "missed"))
        remove(dump, floor_out, peer_out, phases_out)

    goals = [("floor", "<=", 1.25)] + ([("peer", ">=", 4.0)] if python else [])
    job = Job(key, title, programs, goals, after)
    if with_peer and not python:
        job.notes.append("WARNING: no Python with xlsxwriter (python3-xlsxwriter): the peer was not run")
    return job


def check_job(s, d, reg, conn):
    """The check before the committee (one pass over the applicant table, one
    over the results) against the evaluation's fetch floor. Its exit status
    is 1 when it has findings."""
    out = os.path.join(d, "check.txt")
    floor_out = os.path.join(d, "floor_evaluate.tps")
    check = ["sh", "-c", '"$@" > check.txt; [ $? -le 1 ]', "sh"] + s.tool(d, reg, "check")
    programs = [
        Program("product", "burs-batch check", check, d, prepare=lambda: remove(out)),
        Program("floor", "floor_evaluate (wide text)", [s.floor("floor_evaluate"), conn, floor_out], d,
                prepare=lambda: remove(floor_out)),
    ]

    def after(job):
        with open(out, encoding="utf-8") as f:
            job.notes.append("the check's findings: %d" % sum(1 for _ in f))
        remove(out, floor_out)

    return Job("check", "Check before the committee (DENETİM)", programs, [("floor", "<=", 1.5)], after)


def make_listing_job(name, title, with_peer):
    return lambda s, d, reg, conn: listing_job(s, d, reg, name, title, with_peer)


# The job table: key, how it is made. Each job runs after the ones above it
# (the evaluation fills the result file that the others read).
JOBS = [
    ("evaluate", lambda s, d, reg, conn: evaluation_job(s, d, reg, conn)),
    ("evaluate-window", lambda s, d, reg, conn: window_evaluation_job(s, d, reg)),
    ("results", lambda s, d, reg, conn: results_job(s, d, reg)),
    ("transfer", lambda s, d, reg, conn: transfer_job(s, d, reg)),
    ("text", lambda s, d, reg, conn: text_job(s, d, reg)),
    ("ascii", lambda s, d, reg, conn: export_job(s, d, reg, conn)),
    ("check", check_job),
] + [("listing-" + name, make_listing_job(name, title, peer)) for name, title, peer in LISTINGS]


# ---------------------------------------------------------------------------
# PostgreSQL: the demo rows copied into the tests' server, the batch tool
# pointed at it through a registry file of its own.

def pg_attributes(conn):
    out = {}
    for part in conn.split(";"):
        if "=" in part:
            k, v = part.split("=", 1)
            out[k.strip().upper()] = v.strip()
    return out


def postgres_export_job(s, d):
    conn = os.environ.get("BURS_TEST_PG_CONN")
    if not conn:
        raise HarnessError("--postgres: BURS_TEST_PG_CONN is not set (run through bench/run.sh)")
    a = pg_attributes(conn)
    env = dict(os.environ, PGHOST=a.get("SERVER", "127.0.0.1"), PGPORT=a.get("PORT", "5432"),
               PGDATABASE=a.get("DATABASE", ""), PGUSER=a.get("UID", a.get("USERNAME", "")),
               PGPASSWORD=a.get("PWD", a.get("PASSWORD", "")))
    db = os.path.join(d, "ogr_burs.db")
    schema = sh(["sqlite3", db, ".schema BURS"]).replace("CREATE TABLE BURS", "CREATE TABLE ogr.burs")
    sh(["psql", "-v", "ON_ERROR_STOP=1", "-q", "-c", "DROP TABLE IF EXISTS ogr.burs", "-c", schema], env=env)
    rows = subprocess.Popen(["sqlite3", "-csv", db, "SELECT * FROM BURS"], stdout=subprocess.PIPE)
    subprocess.run(["psql", "-v", "ON_ERROR_STOP=1", "-q", "-c", "\\copy ogr.burs FROM STDIN WITH (FORMAT csv)"],
                   stdin=rows.stdout, check=True, env=env, stdout=subprocess.DEVNULL)
    rows.wait()
    sh(["psql", "-q", "-c", "ANALYZE ogr.burs"], env=env)
    # The same result file, read where the PostgreSQL registry points.
    pd = os.path.join(s.work, "postgres")
    os.makedirs(pd, exist_ok=True)
    shutil.copy(os.path.join(d, "Sonuc.tps"), os.path.join(pd, "Sonuc.tps"))
    encoded = subprocess.run([s.batch, "encode-connection"], input=conn, capture_output=True, text=True,
                             check=True).stdout.strip()
    reg = os.path.join(pd, "registry.reg")
    with open(reg, "w") as f:
        f.write('REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\DORVA\\ORACLE]\r\n"ipdc"="%s"\r\n' % encoded)
    # The look-ups go a hundred at a time: within 1.5 times the one pass.
    return export_job(s, pd, reg, conn, "ascii-postgres", "Full export BILGI.TXT, PostgreSQL", goal=1.5)


def mariadb_export_job(s, d):
    conn = os.environ.get("BURS_TEST_MARIADB_CONN")
    if not conn:
        raise HarnessError("--mariadb: BURS_TEST_MARIADB_CONN is not set (run through bench/run.sh)")
    client = ["mariadb", "--no-defaults", "--socket=%s" % os.path.join(os.environ["BURS_MARIADB_DIR"], "run",
                                                                         "mariadb.sock"),
              "-u", pwd.getpwuid(os.getuid()).pw_name, "--local-infile=1", "OGR"]
    db = os.path.join(d, "ogr_burs.db")
    schema = sh(["sqlite3", db, ".schema BURS"]).replace("CREATE TABLE BURS", "CREATE TABLE OGR.BURS").strip()
    schema = schema.rstrip(";")
    csv = os.path.join(s.work, "burs.csv")
    with open(csv, "w") as f:
        subprocess.run(["sqlite3", "-csv", db, "SELECT * FROM BURS"], stdout=f, check=True)
    subprocess.run(client, input="SET GLOBAL local_infile = 1; DROP TABLE IF EXISTS OGR.BURS; %s;\n"
                   "LOAD DATA LOCAL INFILE '%s' INTO TABLE OGR.BURS CHARACTER SET utf8mb4 FIELDS TERMINATED BY ',' "
                   "OPTIONALLY ENCLOSED BY '\"' LINES TERMINATED BY '\\n'; ANALYZE TABLE OGR.BURS;\n" % (schema, csv),
                   text=True, check=True, stdout=subprocess.DEVNULL)
    os.remove(csv)
    # The same result file, read where the MariaDB registry points.
    md = os.path.join(s.work, "mariadb")
    os.makedirs(md, exist_ok=True)
    shutil.copy(os.path.join(d, "Sonuc.tps"), os.path.join(md, "Sonuc.tps"))
    encoded = subprocess.run([s.batch, "encode-connection"], input=conn, capture_output=True, text=True,
                             check=True).stdout.strip()
    reg = os.path.join(md, "registry.reg")
    with open(reg, "w") as f:
        f.write('REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\DORVA\\ORACLE]\r\n"ipdc"="%s"\r\n' % encoded)
    return export_job(s, md, reg, conn, "ascii-mariadb", "Full export BILGI.TXT, MariaDB", goal=1.5)


# ---------------------------------------------------------------------------
# The report.

def fmt(v):
    return "%.3f" % v if v < 10 else "%.2f" % v


def cell(p, what):
    lo, hi = p.spread(what)
    return "%s (%s–%s)" % (fmt(p.median(what)), fmt(lo), fmt(hi))


def ratio_text(job, role, op, goal):
    prod, other = job.product(), job.find(role)
    if goal is None:
        wall = prod.median("wall") / other.median("wall")
        cpu = prod.median("cpu") / max(other.median("cpu"), 1e-9)
        return "product / %s: wall %.2f×, CPU %.2f× (for comparison)" % (role, wall, cpu), wall, cpu, None
    if op == "<=":
        wall = prod.median("wall") / other.median("wall")
        cpu = prod.median("cpu") / max(other.median("cpu"), 1e-9)
        met = wall <= goal
        return "product / %s: wall %.2f×, CPU %.2f× (goal ≤ %.2f×: %s)" % (
            role, wall, cpu, goal, "met" if met else "missed"), wall, cpu, met
    wall = other.median("wall") / prod.median("wall")
    cpu = other.median("cpu") / max(prod.median("cpu"), 1e-9)
    met = wall >= goal
    return "%s / product: wall %.2f×, CPU %.2f× (goal ≥ %.2f×: %s)" % (
        role, wall, cpu, goal, "met" if met else "missed"), wall, cpu, met


def report_job(job, summary):
    print("\n### %s\n" % job.title)
    print("| Program | Wall s, median (min–max) | CPU s, median (min–max) | Peak MB |")
    print("|---|---|---|---:|")
    for p in job.programs:
        print("| %s: %s | %s | %s | %.0f |" % (p.role, p.name, cell(p, "wall"), cell(p, "cpu"),
                                              max(s.rss_kb for s in p.samples) / 1024))
    print()
    for role, op, goal in job.goals:
        text, wall, cpu, met = ratio_text(job, role, op, goal)
        print("- " + text)
        summary.append((job.title, role, "%.2f×" % wall, "%.2f×" % cpu,
                        "—" if goal is None else "%s %.2f×" % ("≤" if op == "<=" else "≥", goal),
                        "" if met is None else ("met" if met else "missed")))
    summary.extend(job.summary_rows)
    for n in job.notes:
        print("- " + n)


def report_scaling(rows):
    print("\n### Scaling: evaluation cost per applicant\n")
    print("| Applicants | Active | Product wall µs/applicant | Product CPU µs/applicant | "
          "Product wall µs per added applicant | Floor wall µs/applicant | Product / floor |")
    print("|---:|---:|---:|---:|---:|---:|---:|")
    per = []
    previous = None
    for size, job in rows:
        prod, floor = job.product(), job.find("floor")
        wall = prod.median("wall")
        per.append(wall / job.count * 1e6)
        # The cost of the applicants added since the size before: what a run
        # costs beyond what it costs whatever its size.
        added = "—"
        if previous and job.count > previous[0]:
            added = "%.0f" % ((wall - previous[1]) / (job.count - previous[0]) * 1e6)
        previous = (job.count, wall)
        print("| %d | %d | %.0f | %.0f | %s | %.0f | %.2f× |" % (
            size, job.count, per[-1], prod.median("cpu") / job.count * 1e6, added,
            floor.median("wall") / job.count * 1e6, wall / floor.median("wall")))
    if per:
        print("\n- largest / smallest cost per applicant: %.2f× (goal: flat within 20 %%: %s)"
              % (max(per) / min(per), "met" if max(per) / min(per) <= 1.2 else "missed"))


def main():
    args = parse_args()
    if args.size < 1 or args.runs < 1:
        raise HarnessError("--size and --runs must be at least 1")
    wanted = []
    for j in args.jobs.split(","):
        wanted += ["listing-" + name for name, _, _ in LISTINGS] if j == "listings" else [j] if j else []
    unknown = set(wanted) - {k for k, _ in JOBS}
    if unknown:
        raise HarnessError("unknown jobs: %s" % ", ".join(sorted(unknown)))
    if not args.no_build:
        build(args.build)
    made_work = args.work is None
    work = args.work or tempfile.mkdtemp(prefix="burs-bench-")
    os.makedirs(work, exist_ok=True)
    work = os.path.abspath(work)
    try:
        s = Setup(args, work)
        global MEASURE
        MEASURE = s.floor("measure")
        print("## Benchmark run\n")
        for k, v in machine(s.build):
            print("- %s: %s" % (k, v))
        print("- Applicants: %d; runs per program: %d, interleaved; work directory on %s" % (
            args.size, args.runs, sh(["df", "--output=fstype", work]).split()[-1]))
        print("\nRunning:")
        d, reg, conn = s.make_demo("demo", args.size)
        jobs = []
        summary = []
        for key, make in JOBS:
            if key not in wanted:
                continue
            if key != "evaluate" and not os.path.exists(os.path.join(d, "Sonuc.tps")):
                # The other jobs read the result file that an evaluation wrote.
                measure(s.tool(d, reg, "evaluate"), d)
            job = make(s, d, reg, conn)
            run_job(job, args.runs)
            jobs.append(job)
        if args.postgres:
            job = postgres_export_job(s, d)
            run_job(job, args.runs)
            jobs.append(job)
        if args.mariadb:
            job = mariadb_export_job(s, d)
            run_job(job, args.runs)
            jobs.append(job)
        scaling = []
        if args.scaling:
            for size in [int(x) for x in args.scaling.split(",") if x]:
                sd, sreg, sconn = s.make_demo("scale-%d" % size, size)
                job = evaluation_job(s, sd, sreg, sconn, "scale", "Evaluation at %d applicants" % size, peer=False)
                run_job(job, args.runs)
                scaling.append((size, job))
                shutil.rmtree(sd)
        print("\n## Figures (%d applicants)" % args.size)
        for job in jobs:
            report_job(job, summary)
        if scaling:
            report_scaling(scaling)
        if summary:
            print("\n### Summary: ratios of the medians\n")
            print("| Job | Against | Wall | CPU | Goal (wall) | |")
            print("|---|---|---:|---:|---:|---|")
            for row in summary:
                print("| %s |" % " | ".join(row))
    finally:
        if made_work and not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        elif args.keep:
            print("\nData kept in %s" % work)


if __name__ == "__main__":
    try:
        main()
    except HarnessError as e:
        print("\nbench: %s" % e, file=sys.stderr)
        sys.exit(1)
    except subprocess.CalledProcessError as e:
        print("\nbench: %s failed (exit %d)\n%s" % (" ".join(e.cmd), e.returncode, e.stderr or ""), file=sys.stderr)
        sys.exit(1)
