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
FLOORS = ["floor_evaluate", "floor_transfer", "floor_text", "floor_export", "floor_listing", "floor_store"]
MEASURE = None  # build/bench/measure, set once the build is known


class HarnessError(Exception):
    pass


def parse_args():
    ap = argparse.ArgumentParser(prog="bench/run.sh", description="Runs every job against its floor.")
    ap.add_argument("--size", type=int, default=20000, help="applicants in the demo database (default 20000)")
    ap.add_argument("--runs", type=int, default=5, help="runs of each program (default 5)")
    ap.add_argument("--scaling", metavar="SIZES", nargs="?", const="2000,20000,100000",
                    help="also the evaluation at these sizes (default 2000,20000,100000)")
    ap.add_argument("--storage", action="store_true",
                    help="also the evaluation's storage in variants of its shape (floor_store), on the result "
                         "files of the scaling's sizes or else of --size")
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
    subprocess.run(["cmake", "--build", build_dir, "-j%d" % min(6, os.cpu_count() or 2), "--target", "burs-batch", "measure",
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
        Program("floor", "floor_evaluate (wide text, the result file's storage)",
                [s.floor("floor_evaluate"), conn, floor_out], d, prepare=lambda: remove(floor_out)),
        Program("fetch-only", "floor_evaluate --fetch-only (the rows fetched, nothing stored)",
                [s.floor("floor_evaluate"), "--fetch-only", conn, floor_out], d),
    ]
    odbc_python = python_with("pyodbc") if peer else None
    if peer:
        programs.append(Program("narrow floor", "floor_evaluate --narrow (the driver's UTF-8)",
                                [s.floor("floor_evaluate"), "--narrow", conn, floor_out], d,
                                prepare=lambda: remove(floor_out)))
        if odbc_python:
            programs.append(Program("peer", "peer_evaluate.py --odbc (Python: pyodbc, the same driver; sqlite3)",
                                    [odbc_python, os.path.join(ROOT, "bench", "peer_evaluate.py"), "--odbc", conn,
                                     peer_out], d, prepare=lambda: remove(peer_out)))
        programs.append(Program("peer, no ODBC", "peer_evaluate.py (Python sqlite3, the demo database read directly)",
                                [sys.executable, os.path.join(ROOT, "bench", "peer_evaluate.py"),
                                 os.path.join(d, "ogr_burs.db"), peer_out], d, prepare=lambda: remove(peer_out)))

    def after(job):
        stored = count_in(job.product().output, "kaydedilen")
        job.count = stored
        for role in ("floor", "fetch-only"):
            if int(job.find(role).output.split()[0]) != stored:
                job.notes.append("WARNING: the %s handled %s rows, the product %d" % (
                    role, job.find(role).output.split()[0], stored))
        if peer:
            mine, theirs = total_sum(result, "records"), total_sum(peer_out, "results")
            if mine != theirs:
                job.notes.append("WARNING: the peer's totals (count, sum) %s differ from the product's %s"
                                 % (theirs, mine))
            if not odbc_python:
                job.notes.append("WARNING: no Python with pyodbc (python3-pyodbc): the peer through ODBC was not run")
        remove(floor_out, peer_out)

    goals = [("floor", "<=", 1.15), ("fetch-only", "<=", 2.0)]
    if peer:
        goals += [("narrow floor", "<=", None)] + ([("peer", ">=", 2.0)] if odbc_python else [])
        goals += [("peer, no ODBC", ">=", None)]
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
PYTHONS = {}  # module: the interpreter that has it, once looked for


def python_with(module):
    if module not in PYTHONS:
        found = None
        for exe in (sys.executable, "/usr/bin/python3"):
            if exe and os.path.exists(exe) and subprocess.run([exe, "-c", "import " + module],
                                                              capture_output=True).returncode == 0:
                found = exe
                break
        PYTHONS[module] = found
    return PYTHONS[module]


def python_with_xlsxwriter():
    return python_with("xlsxwriter")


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
    over the results) against the evaluation's fetch floor: the active rows
    fetched and nothing else done. Its exit status is 1 when it has
    findings."""
    out = os.path.join(d, "check.txt")
    floor_out = os.path.join(d, "floor_evaluate.tps")
    check = ["sh", "-c", '"$@" > check.txt; [ $? -le 1 ]', "sh"] + s.tool(d, reg, "check")
    programs = [
        Program("product", "burs-batch check", check, d, prepare=lambda: remove(out)),
        Program("fetch-only", "floor_evaluate --fetch-only (the rows fetched, nothing stored)",
                [s.floor("floor_evaluate"), "--fetch-only", conn, floor_out], d),
    ]

    def after(job):
        with open(out, encoding="utf-8") as f:
            job.notes.append("the check's findings: %d" % sum(1 for _ in f))
        remove(out, floor_out)

    return Job("check", "Check before the committee (DENETİM)", programs, [("fetch-only", "<=", 1.5)], after)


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
    # The look-ups go a hundred at a time: within 1.5 times the one pass.
    return server_export_job(s, d, conn, "postgres", "PostgreSQL")


def server_export_job(s, d, conn, key, server):
    """The full export against a database server: the same result file, read
    in a folder of its own whose registry file points at the server."""
    folder = os.path.join(s.work, key)
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(d, "Sonuc.tps"), os.path.join(folder, "Sonuc.tps"))
    encoded = subprocess.run([s.batch, "encode-connection"], input=conn, capture_output=True, text=True,
                             check=True).stdout.strip()
    reg = os.path.join(folder, "registry.reg")
    with open(reg, "w") as f:
        f.write('REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\DORVA\\ORACLE]\r\n"ipdc"="%s"\r\n' % encoded)
    return export_job(s, folder, reg, conn, "ascii-" + key, "Full export BILGI.TXT, " + server, goal=1.5)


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
    return server_export_job(s, d, conn, "mariadb", "MariaDB")


# ---------------------------------------------------------------------------
# The report.

def fmt(v):
    return "%.3f" % v if v < 10 else "%.2f" % v


def cell(p, what):
    lo, hi = p.spread(what)
    return "%s (%s–%s)" % (fmt(p.median(what)), fmt(lo), fmt(hi))


def ratio_text(job, role, op, goal):
    """The ratio of the medians, the slower over the faster as the goal
    reads: product / other for "<=", other / product for ">=" (a goal of
    None: shown for comparison only)."""
    prod, other = job.product(), job.find(role)
    slow, fast = (prod, other) if op == "<=" else (other, prod)
    wall = slow.median("wall") / fast.median("wall")
    cpu = slow.median("cpu") / max(fast.median("cpu"), 1e-9)
    said = ("product / %s" if op == "<=" else "%s / product") % role
    if goal is None:
        return "%s: wall %.2f×, CPU %.2f× (for comparison)" % (said, wall, cpu), wall, cpu, None
    met = wall <= goal if op == "<=" else wall >= goal
    return "%s: wall %.2f×, CPU %.2f× (goal %s %.2f×: %s)" % (
        said, wall, cpu, "≤" if op == "<=" else "≥", goal, "met" if met else "missed"), wall, cpu, met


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


def run_paired(jobs, runs):
    """Runs several jobs in one interleaving: each round runs every program
    of every job once, so that the machine's moods fall on all alike."""
    print("  %s:" % ", ".join(j.title for j in jobs), end="", flush=True)
    for _ in range(runs):
        for job in jobs:
            for p in job.programs:
                p.run_once()
        print(".", end="", flush=True)
    print()
    for job in jobs:
        if job.after:
            job.after(job)


def report_scaling(rows):
    print("\n### Scaling: evaluation cost per applicant (the sizes in one paired run)\n")
    print("| Applicants | Active | Product wall µs/applicant | Product CPU µs/applicant | "
          "Product wall µs per added applicant | Floor wall µs/applicant | Fetch-only wall µs/applicant | "
          "Product / floor | Product / fetch-only |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    per = []
    previous = None
    for size, job in rows:
        prod, floor, fetch = job.product(), job.find("floor"), job.find("fetch-only")
        wall = prod.median("wall")
        per.append(wall / job.count * 1e6)
        # The cost of the applicants added since the size before: what a run
        # costs beyond what it costs whatever its size.
        added = "—"
        if previous and job.count > previous[0]:
            added = "%.0f" % ((wall - previous[1]) / (job.count - previous[0]) * 1e6)
        previous = (job.count, wall)
        print("| %d | %d | %.0f | %.0f | %s | %.0f | %.0f | %.2f× | %.2f× |" % (
            size, job.count, per[-1], prod.median("cpu") / job.count * 1e6, added,
            floor.median("wall") / job.count * 1e6, fetch.median("wall") / job.count * 1e6,
            wall / floor.median("wall"), wall / fetch.median("wall")))
    if per:
        print("\n- largest / smallest cost per applicant: %.2f× (goal: flat within 20 %%: %s)"
              % (max(per) / min(per), "met" if max(per) / min(per) <= 1.2 else "missed"))
    # Paired: each round's cost per applicant at a size over the same
    # round's at the first size, then the median of those ratios.
    first_size, first = rows[0]
    for size, job in rows[1:]:
        parts = []
        for role in ("product", "floor", "fetch-only"):
            a, b = job.find(role), first.find(role)
            for what in ("wall", "cpu"):
                ratios = [(getattr(x, what) / job.count) / max(getattr(y, what) / first.count, 1e-12)
                          for x, y in zip(a.samples, b.samples)]
                lo, hi = min(ratios), max(ratios)
                parts.append("%s %s %.2f× (%.2f–%.2f)" % (role, what, statistics.median(ratios), lo, hi))
        print("- cost per applicant at %d over %d, paired by round (median, least–most): %s" % (
            size, first_size, "; ".join(parts)))


# The evaluation's storage in variants of its shape (floor_store, on the
# result file the product wrote): name, options. The first is the result
# file's own shape; the others change one thing each.
STORAGE_VARIANTS = [
    ("the result file's shape (2 KiB pages, 3 keys in the record and indexed)", []),
    ("pages of 1 KiB", ["--page-size", "1024"]),
    ("pages of 4 KiB", ["--page-size", "4096"]),
    ("pages of 8 KiB", ["--page-size", "8192"]),
    ("page cache 64 MiB (SQLite's 2 MB)", ["--cache-kib", "65536"]),
    ("WAL copied past 1,000 pages (SQLite's bound)", ["--checkpoint", "1000"]),
    ("WAL copied past 40,000 pages", ["--checkpoint", "40000"]),
    ("key by total indexed without the explicit seq", ["--notkey-seq", "no"]),
    ("form: unit key without its texts' tie-break bytes", ["--keys-short"]),
    ("form: keys in tables of their own, not in the record", ["--keys", "apart"]),
    ("form: the 146 fields in one BLOB", ["--record", "blob"]),
    ("no key indexed: the record alone, one transaction per add", ["--keys", "none"]),
]


def storage_jobs(s, sources):
    jobs = []
    for size, source in sources:
        out = os.path.join(s.work, "floor_store-%d.tps" % size)
        programs = []
        for i, (name, options) in enumerate(STORAGE_VARIANTS):
            programs.append(Program("product" if i == 0 else name, name,
                                    [s.floor("floor_store")] + options + [source, out], s.work,
                                    prepare=lambda out=out: remove(out)))
        jobs.append(Job("storage", "Storage at %d applicants" % size, programs, []))
        jobs[-1].size = size
    return jobs


def report_storage(jobs):
    print("\n### The evaluation's storage in variants (floor_store, the adds alone)\n")
    print("| Applicants | Variant | Adds wall s | Adds CPU s | Close (last copy) wall s | WAL frames per add | "
          "Page-cache misses per add | File MB | Adds wall / the file's shape |")
    print("|---:|---|---:|---:|---:|---:|---:|---:|---:|")
    for job in jobs:
        base = median_field(job.product(), "add_wall")
        for p in job.programs:
            f = fields_of(p.output)
            print("| %d | %s | %.3f | %.3f | %.3f | %.2f | %.3f | %.1f | %.2f× |" % (
                job.size, p.name, median_field(p, "add_wall"), median_field(p, "add_cpu"),
                median_field(p, "close_wall"), f.get("frames_per_add", 0), f.get("misses_per_add", 0),
                f.get("file_MB", 0), median_field(p, "add_wall") / base))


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
                scaling.append((size, evaluation_job(s, sd, sreg, sconn, "scale", "Evaluation at %d applicants" % size,
                                                     peer=False)))
            run_paired([job for _, job in scaling], args.runs)
        storage = []
        if args.storage:
            # The result files the evaluations wrote: the scaling's sizes, or
            # the run's own.
            sources = [(size, os.path.join(job.programs[0].cwd, "Sonuc.tps")) for size, job in scaling]
            if not sources:
                if not os.path.exists(os.path.join(d, "Sonuc.tps")):
                    measure(s.tool(d, reg, "evaluate"), d)
                sources = [(args.size, os.path.join(d, "Sonuc.tps"))]
            storage = storage_jobs(s, sources)
            run_paired(storage, args.runs)
        print("\n## Figures (%d applicants)" % args.size)
        for job in jobs:
            report_job(job, summary)
        if scaling:
            report_scaling(scaling)
        if storage:
            report_storage(storage)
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
